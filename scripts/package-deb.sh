#!/usr/bin/env bash
# Builds the Debian packages from a Release build: vat-rate-updater, the window, and
# vat-rate, the command, which needs no window system and installs alone. The install rules
# stage each package's files (its install component) under build/package/root-PACKAGE, this
# script adds what only a Debian package has (compressed manual pages, copyright, changelog,
# control data) and dpkg-deb builds it. Prints the path of each .deb it made, one a line.
#
# Usage: scripts/package-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -gt 0 ]]; then
    sed -n '2,8s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi

out="build/package"
build="$out/build"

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

# Each package holds the program of its name; a missing program or manual page is an error,
# never a quietly smaller package.
packages=(vat-rate vat-rate-updater)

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
    cmake --build "$build" -j "$(nproc)" --target "${packages[@]}" >&2
}

# stage_files PACKAGE ROOT: the install component of that name, stripped, with its documents.
stage_files() {
    local package="$1" root="$2"
    rm -rf "$root"
    DESTDIR="$root" cmake --install "$build" --component "$package" >&2
    [[ -x "$root/usr/bin/$package" ]] || die "the install rules did not stage /usr/bin/$package"
    [[ -f "$root/usr/share/man/man1/$package.1" ]] || die "no manual page staged for $package"
    [[ "$(find "$root/usr/bin" -type f | wc -l)" -eq 1 ]] ||
        die "the install component $package holds more than /usr/bin/$package"
    # As Debian's own packages are stripped: no symbols, no compiler notes.
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/$package"
    find "$root/usr/share/man" -type f -exec gzip -9n {} +
    local doc="$root/usr/share/doc/$package"
    install -d "$doc" "$root/usr/share/lintian/overrides"
    install -m 644 packaging/copyright "$doc/copyright"
    gzip -9n <packaging/changelog >"$doc/changelog.Debian.gz"
    install -m 644 "packaging/$package.lintian-overrides" "$root/usr/share/lintian/overrides/$package"
}

# runtime_depends PACKAGE ROOT: the libraries its program links as dpkg-shlibdeps finds them
# (the C++ runtime; Qt 6 Widgets for the window), and for the window the fonts it draws
# with, which no library names.
runtime_depends() {
    local package="$1" root="$2" work="$PWD/$out/shlibs-$1" shlibs
    mkdir -p "$work/debian"
    printf 'Source: vat-rate-updater\n\nPackage: %s\nArchitecture: any\n' "$package" \
        >"$work/debian/control"
    shlibs="$(cd "$work" && dpkg-shlibdeps -O "-e$root/usr/bin/$package")"
    shlibs="${shlibs#shlibs:Depends=}"
    if [[ "$package" == vat-rate-updater ]]; then shlibs+=", fonts-liberation"; fi
    echo "$shlibs"
}

# write_control PACKAGE ROOT
write_control() {
    local package="$1" root="$2" size
    install -d -m 755 "$root/DEBIAN"
    size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
    sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$size/" \
        -e "s/@DEPENDS@/$(runtime_depends "$package" "$root")/" \
        "packaging/$package.control.in" >"$root/DEBIAN/control"
    (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
    chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
}

umask 022
build_programs
for package in "${packages[@]}"; do
    root="$PWD/$out/root-$package"
    stage_files "$package" "$root"
    write_control "$package" "$root"
    deb="$out/${package}_${version}_${arch}.deb"
    rm -f "$deb"
    dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >&2
    echo "$deb"
done
