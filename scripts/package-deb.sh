#!/usr/bin/env bash
# Builds the Debian package of the window and the vat-rate command from a Release build:
# the install rules stage everything under build/package/root, this script adds what only
# a Debian package has (compressed manual pages, copyright, changelog, control data) and
# dpkg-deb builds it. Prints the path of the .deb it made.
#
# Usage: scripts/package-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -gt 0 ]]; then
    sed -n '2,7s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi

package="vat-rate-updater"
out="build/package"
build="$out/build"
root="$PWD/$out/root"

die() {
    echo "package-deb: $*" >&2
    exit 1
}

# The changelog names the package version; its upstream part must be the project's.
version="$(dpkg-parsechangelog -l packaging/changelog -S Version)"
project_version="$(sed -n 's/^project(VatRateUpdater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "${version%-*}" == "$project_version" ]] ||
    die "packaging/changelog says $version, CMakeLists.txt says $project_version"
arch="$(dpkg --print-architecture)"
# Timestamps in the package come from the changelog, so the same sources give the same bytes.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)"
export SOURCE_DATE_EPOCH

# The command-line companion is part of the package once its sources are in the tree; from
# then on a missing program or manual page is an error, never a quietly smaller package.
programs=(vat-rate-updater)
if [[ -f cli/CMakeLists.txt ]]; then
    [[ -f cli/vat-rate.1 ]] || die "cli/vat-rate.1, the manual page of vat-rate, is missing"
    programs+=(vat-rate)
fi

# Debian's hardening flags (stack protector, fortified functions, full RELRO, bind now) on
# top of the Release optimisation; the install strips the debug symbols they bring.
build_programs() {
    export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
    local cxxflags ldflags launcher=()
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags="$(dpkg-buildflags --get LDFLAGS)"
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
          -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
          -DVRU_BUILD_TESTS=OFF -DVRU_BUILD_BENCH=OFF -DVRU_WERROR=ON "${launcher[@]}" >&2
    cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" >&2
}

stage_files() {
    rm -rf "$root"
    DESTDIR="$root" cmake --install "$build" >&2
    local program
    for program in "${programs[@]}"; do
        [[ -x "$root/usr/bin/$program" ]] || die "the install rules did not stage /usr/bin/$program"
        [[ -f "$root/usr/share/man/man1/$program.1" ]] || die "no manual page staged for $program"
        # As Debian's own packages are stripped: no symbols, no compiler notes.
        strip --remove-section=.comment --remove-section=.note --strip-unneeded \
              "$root/usr/bin/$program"
    done
    find "$root/usr/share/man" -type f -exec gzip -9n {} +
    local doc="$root/usr/share/doc/$package"
    install -d "$doc" "$root/usr/share/lintian/overrides"
    install -m 644 packaging/copyright "$doc/copyright"
    gzip -9n <packaging/changelog >"$doc/changelog.Debian.gz"
    install -m 644 packaging/lintian-overrides "$root/usr/share/lintian/overrides/$package"
}

# The libraries the programs link (Qt 6 Widgets, the C++ runtime) as dpkg-shlibdeps finds
# them, and the fonts the window draws with, which no library names.
runtime_depends() {
    local work="$PWD/$out/shlibs" binaries=() program
    mkdir -p "$work/debian"
    printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" \
        >"$work/debian/control"
    for program in "${programs[@]}"; do binaries+=("-e$root/usr/bin/$program"); done
    local shlibs
    shlibs="$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}")"
    echo "${shlibs#shlibs:Depends=}, fonts-liberation"
}

write_control() {
    install -d -m 755 "$root/DEBIAN"
    local size
    size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
    sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$size/" \
        -e "s/@DEPENDS@/$(runtime_depends)/" packaging/control.in >"$root/DEBIAN/control"
    (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
    chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
}

umask 022
build_programs
stage_files
write_control
deb="$out/${package}_${version}_${arch}.deb"
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >&2
echo "$deb"
