#!/usr/bin/env bash
# Builds the Debian packages, checks them with lintian, installs each alone with apt as an
# administrator would, uses what it installed, and removes it again so that the machine is
# left as it was: vat-rate (the command, which must pull in no Qt and no fonts) and
# vat-rate-updater (the window).
# Needs root (as in CI) or password-less sudo; skips, saying why, without them.
#
# Usage: tests/package/package_test.sh
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/x11.sh
source scripts/lib/x11.sh

readonly packages=(vat-rate vat-rate-updater)
readonly app_id="org.example.VatRateUpdater"
sudo=()
if [[ "$(id -u)" -ne 0 ]]; then
    if ! sudo -n true 2>/dev/null; then
        echo "SKIPPED: installing a package needs root or password-less sudo"
        exit 0
    fi
    sudo=(sudo -n)
fi

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# is_installed PACKAGE
is_installed() {
    [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" == "install ok installed" ]]
}

work="$(mktemp -d "${TMPDIR:-/tmp}/vru-package-XXXXXX")"
chmod 755 "$work"
installed_here=""
app_pid=""
cleanup() {
    if [[ -n "$app_pid" ]]; then kill "$app_pid" 2>/dev/null || true; fi
    x11_stop_xvfb
    local package
    # None was installed before (the test refuses to start otherwise): whatever is, is ours.
    for package in "${packages[@]}"; do
        if [[ -n "$installed_here" ]] && is_installed "$package"; then
            "${sudo[@]}" apt-get purge -y -qq -o DPkg::Lock::Timeout=900 "$package" >/dev/null
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Any tag at any level fails, pedantic and information included: a tag that is no fault
# is overridden in packaging/PACKAGE.lintian-overrides, with the reason beside it, and
# docs/using-linux.md explains each.
check_lintian() {
    local deb="$1" report status=0
    report="$(lintian --fail-on error,warning,info,pedantic --display-info --pedantic "$deb" 2>&1)" ||
        status=$?
    report="$(grep -v 'running with root privileges' <<<"$report" || true)"
    # An override nothing needs any more would hide that tag should it come back for real.
    if grep -q 'unused-override' <<<"$report"; then
        echo "$report" >&2
        fail "packaging/lintian-overrides holds an override that nothing needs"
    fi
    if [[ $status -ne 0 || -n "$report" ]]; then
        echo "$report" >&2
        fail "lintian reports a tag (status $status)"
    fi
}

# check_installed_files PACKAGE: its program, manual page and documents, and no other
# program (each package holds its own alone).
check_installed_files() {
    local package="$1" path
    [[ -x "/usr/bin/$package" ]] || fail "/usr/bin/$package is not installed"
    [[ "$(man -w "$package")" == "/usr/share/man/man1/$package.1.gz" ]] ||
        fail "no manual page for $package"
    for path in "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.Debian.gz"; do
        [[ -s "$path" ]] || fail "$path is not installed"
    done
    [[ "$(dpkg -L "$package" | grep -c '^/usr/bin/.')" -eq 1 ]] ||
        fail "$package holds other programs: $(dpkg -L "$package" | grep '^/usr/bin/.')"
}

# The window's package: its desktop entry, icons and metadata, Qt and the fonts.
check_window_files() {
    local size path
    local files=(/usr/share/applications/vat-rate-updater.desktop
                 "/usr/share/metainfo/$app_id.metainfo.xml")
    for size in 16 32 48 64; do
        files+=("/usr/share/icons/hicolor/${size}x$size/apps/vat-rate-updater.png")
    done
    for path in "${files[@]}"; do
        [[ -s "$path" ]] || fail "$path is not installed"
    done
    desktop-file-validate /usr/share/applications/vat-rate-updater.desktop
    appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
        fail "the installed AppStream metadata does not validate"
    local depends
    depends="$(dpkg-query -W -f='${Depends}' vat-rate-updater)"
    [[ "$depends" == *libqt6widgets6* && "$depends" == *fonts-liberation* ]] ||
        fail "vat-rate-updater depends on: $depends"
}

# The command's package needs no window system: nothing of Qt, X or fonts, directly or
# through what it depends on, so a server gets the command alone.
check_command_alone() {
    local depends closure
    depends="$(dpkg-query -W -f='${Depends}' vat-rate)"
    closure="$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances vat-rate 2>/dev/null | grep -v '^ ' || true)"
    if grep -Ei '^(libqt|qt6|libx11|libxcb|libgl|fonts-|libfontconfig|libfreetype)' <<<"$closure"; then
        fail "vat-rate depends on: $depends; through them on the packages above"
    fi
    if [[ -e /usr/bin/vat-rate-updater ]]; then fail "installing vat-rate installed the window"; fi
}

# The command's bash completion where bash-completion finds it on demand: loaded by the
# command's name, it offers the commands.
check_completion() {
    local file=/usr/share/bash-completion/completions/vat-rate offered
    [[ -s "$file" ]] || fail "$file is not installed"
    dpkg -L vat-rate | grep -qx "$file" || fail "$file is not the package's"
    offered="$(bash -c 'source /usr/share/bash-completion/bash_completion || exit 1
        __load_completion vat-rate || exit 1
        COMP_WORDS=(vat-rate "") COMP_CWORD=1 COMP_LINE="vat-rate " COMP_POINT=9
        _vat_rate vat-rate "" vat-rate && echo "${COMPREPLY[*]}"')" ||
        fail "bash-completion does not load the completion of vat-rate"
    [[ "$offered" == "get set compare" ]] || fail "the completion of 'vat-rate ' offers: $offered"
}

# The installed command on a folder, as an administrator runs it.
check_command() {
    local folder="$work/veltrane"
    mkdir -m 755 "$folder"
    printf '[Veltrane]\r\nVATRate=17.5\r\nOther=kept\r\n' >"$folder/veltrane.vlt"
    [[ "$(vat-rate get "$folder")" == "17.5" ]] || fail "vat-rate get did not print 17.5"
    vat-rate set 20 "$folder" || fail "vat-rate set 20 exited with $?"
    [[ "$(vat-rate get "$folder")" == "20" ]] || fail "vat-rate get did not print 20 after set"
    [[ "$(cat "$folder/veltrane.vlt")" == $'[Veltrane]\r\nVATRate=20\r\nOther=kept\r' ]] ||
        fail "vat-rate set changed more than the rate: $(od -c "$folder/veltrane.vlt")"
    local status=0
    mkdir "$work/empty"
    vat-rate get "$work/empty" 2>/dev/null || status=$?
    [[ "$status" -eq 2 ]] || fail "vat-rate get on a folder without a settings file exited $status"
    rm -rf "$folder" "$work/empty"
}

# The installed window, started through a symbolic link placed in Veltrane's folder, finds
# the settings file beside the link and writes the typed rate: the installed program works
# with all its libraries and Qt's plugins, and the way docs/using-linux.md gives for it works.
check_window_through_link() {
    local folder="$work/veltrane-linked" window
    mkdir -m 755 "$folder"
    printf '[Veltrane]\r\nVATRate=17.5\r\n' >"$folder/veltrane.vlt"
    ln -s /usr/bin/vat-rate-updater "$folder/vat-rate-updater"
    x11_start_xvfb
    (cd "$work" && exec "$folder/vat-rate-updater") >"$work/window.log" 2>&1 &
    app_pid=$!
    window="$(x11_wait_window '^VAT Rate Updater$' 30)" || fail "$(cat "$work/window.log")"
    # The stored rate is selected in the rate box, so the typed one replaces it.
    xdotool windowfocus --sync "$window"
    xdotool type --delay 30 "21"
    xdotool key Return
    local deadline=$((SECONDS + 10))
    until [[ "$(cat "$folder/veltrane.vlt")" == $'[Veltrane]\r\nVATRate=21\r' ]]; do
        ((SECONDS < deadline)) || fail "the window did not write 21: $(od -c "$folder/veltrane.vlt")"
        sleep 0.1
    done
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# install_package PACKAGE DEB: installs it; cleanup purges it should a check fail.
install_package() {
    installed_here=yes
    "${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=900 "$2" >/dev/null
}
# purge_package PACKAGE: removes it and checks that nothing of it is left.
purge_package() {
    "${sudo[@]}" apt-get purge -y -qq -o DPkg::Lock::Timeout=900 "$1" >/dev/null
    if is_installed "$1" || [[ -e "/usr/bin/$1" || -e "/usr/share/doc/$1" ]]; then
        fail "$1 is not wholly removed"
    fi
}

for package in "${packages[@]}"; do
    if is_installed "$package"; then fail "$package is already installed; this test installs and removes it"; fi
done
made="$(scripts/package-deb.sh)"
mapfile -t debs <<<"$made"
[[ ${#debs[@]} -eq ${#packages[@]} ]] || fail "scripts/package-deb.sh made: ${debs[*]}"
for index in "${!packages[@]}"; do
    [[ "$(dpkg-deb -f "${debs[index]}" Package)" == "${packages[index]}" ]] ||
        fail "${debs[index]} is not the package ${packages[index]}"
    debs[index]="$(realpath "${debs[index]}")"
    check_lintian "${debs[index]}"
done

install_package vat-rate "${debs[0]}"
check_installed_files vat-rate
check_completion
check_command_alone
check_command
purge_package vat-rate

install_package vat-rate-updater "${debs[1]}"
check_installed_files vat-rate-updater
check_window_files
if [[ -e /usr/bin/vat-rate ]]; then fail "installing vat-rate-updater installed the command"; fi
check_window_through_link
# And both side by side, as on a machine that has the window and is also managed: no file
# of one is the other's.
install_package vat-rate "${debs[0]}"
[[ "$(vat-rate --version)" == "vat-rate $(dpkg-deb -f "${debs[0]}" Version | cut -d- -f1)" ]] ||
    fail "vat-rate --version beside the window: $(vat-rate --version)"
purge_package vat-rate
purge_package vat-rate-updater
echo "Package test passed: ${debs[*]}"
