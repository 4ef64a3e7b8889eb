#!/usr/bin/env bash
# The command line and the Debian package, checked from outside as a user meets them.
#
#   package-test.sh command-line BINARY VERSION      the options, the usage errors, no display
#   package-test.sh first-start BINARY SCRATCH       a start without an installation creates it
#   package-test.sh build BUILD_DIR WORK             cpack into WORK, checks the contents, unpacks
#   package-test.sh lintian WORK                     lintian finds no error
#   package-test.sh files WORK VERSION               validators, desktop entries, versions, man page
#   package-test.sh start WORK                       the unpacked program installs and starts
#
# Every check that fails says what it expected and what it got, and the script exits 1.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failures=0
# A runtime folder of its own, as a desktop session gives the program.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() { [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }; }

# Runs the program with no display and no platform chosen, in the environment given as
# NAME=VALUE words before the arguments ('--' between them). Sets status, out and err.
run_without_display() {
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    local o e
    o=$(mktemp) e=$(mktemp)
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${envs[@]}" "$@" >"$o" 2>"$e"
    status=$?
    out=$(cat "$o") err=$(cat "$e")
    rm -f "$o" "$e"
}

expect_equal() {  # what expected actual
    [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}

# --- the command line -------------------------------------------------------------------------
command_line() {
    local bin=$1 version=$2
    local scratch
    scratch=$(mktemp -d)
    local root=$scratch/root

    # Help and version: their text on standard output, status 0, no display needed.
    local help
    help=$(cat "$here/help.txt")
    for args in "--help" "-h" "--version" "-v"; do
        run_without_display VELPO_ROOT="$root" -- "$bin" $args
        expect_equal "velpo $args: status" 0 "$status"
        expect_equal "velpo $args: error output" "" "$err"
        case $args in
        *h*) expect_equal "velpo $args: text" "$help" "$out" ;;
        *) expect_equal "velpo $args: text" "velpo $version" "$out" ;;
        esac
    done

    # Usage errors: one line naming what was wrong, status 2, nothing started or installed.
    local hint=" (velpo --help lists the options)"
    while IFS='|' read -r args line; do
        [ -n "$args" ] || continue
        # shellcheck disable=SC2086
        run_without_display VELPO_ROOT="$root" -- "$bin" $args
        expect_equal "velpo $args: status" 2 "$status"
        expect_equal "velpo $args: output" "" "$out"
        expect_equal "velpo $args: error line" "velpo: $line$hint" "$err"
    done <<'EOF'
--bogus|unknown option '--bogus'
-x|unknown option '-x'
--bogus=3|unknown option '--bogus'
-platform offscreen|unknown option '-platform'
--help --bogus|unknown option '--bogus'
--version -q|unknown option '-q'
--install --bogus|unknown option '--bogus'
--scale|missing value after '--scale'
--install=yes|unexpected value after '--install'
drawing.vdw|unexpected argument 'drawing.vdw'
-- --help|unexpected argument '--help'
EOF
    [ ! -e "$root" ] || fail "a usage error created $root"

    # No display: one line, status 1, no installation made.
    run_without_display VELPO_ROOT="$root" -- "$bin"
    expect_equal "velpo with no display: status" 1 "$status"
    expect_equal "velpo with no display: output" "" "$out"
    expect_equal "velpo with no display: error line" \
        "velpo: no display to start on (neither DISPLAY nor WAYLAND_DISPLAY is set)" "$err"
    [ ! -e "$root" ] || fail "a start with no display created $root"

    # A Wayland display alone counts as a display: the start goes on to open it, and one that is
    # not there is said as a display that cannot be opened, never as no display at all.
    run_without_display VELPO_ROOT="$root" WAYLAND_DISPLAY=wayland-velpo-none -- "$bin"
    expect_equal "velpo with only an absent Wayland display: status" 1 "$status"
    expect_equal "velpo with only an absent Wayland display: output" "" "$out"
    expect_equal "velpo with only an absent Wayland display: error line" \
        "velpo: the display cannot be opened" "$err"
    [ ! -e "$root" ] || fail "a start on an absent Wayland display created $root"

    # A display named but not there: the same, never Qt's abort.
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    run_without_display VELPO_ROOT="$root" DISPLAY=":$n" -- "$bin" --scale 1
    expect_equal "velpo on the absent display :$n: status" 1 "$status"
    expect_equal "velpo on the absent display :$n: error line" "velpo: the display :$n cannot be opened" "$err"

    # Installing needs no display; a second install changes nothing.
    run_without_display VELPO_ROOT="$root" -- "$bin" --install
    expect_equal "velpo --install: status" 0 "$status"
    expect_equal "velpo --install: output" "Velpo installed in $root" "$out"
    expect_equal "velpo --install: error output" "" "$err"
    [ -f "$root/Sistema/Impostazioni.ini" ] || fail "velpo --install made no settings file in $root"
    local before
    before=$(cd "$root" && find . -type f -exec md5sum {} + | sort)
    run_without_display VELPO_ROOT="$root" -- "$bin" --install
    expect_equal "velpo --install again: status" 0 "$status"
    expect_equal "velpo --install again: output" "An installation already exists in $root: nothing changed." "$out"
    run_without_display VELPO_ROOT="$root" -- "$bin" --install-if-missing
    expect_equal "velpo --install-if-missing over an installation: status" 0 "$status"
    expect_equal "velpo --install-if-missing over an installation: output" "" "$out"
    expect_equal "files after the second install" "$before" "$(cd "$root" && find . -type f -exec md5sum {} + | sort)"
    rm -rf "$root"
    run_without_display VELPO_ROOT="$root" -- "$bin" --install-if-missing
    expect_equal "velpo --install-if-missing: status" 0 "$status"
    expect_equal "velpo --install-if-missing: output" "Velpo installed in $root" "$out"
    [ -f "$root/Sistema/Impostazioni.ini" ] || fail "velpo --install-if-missing made no settings file"

    # An installation that cannot be made, under a read-only parent: its one line, status 1 (a
    # package hook or a script must not take it for made), and nothing made, for both options.
    # No mode bits stop root, so as root the parent is a read-only file system mounted in a mount
    # namespace of the run's own; otherwise it is a folder of mode 555.
    local parent=$scratch/read-only ro_run=() ready=1
    mkdir "$parent"
    if [ "$(id -u)" -ne 0 ]; then
        chmod 555 "$parent"
    else
        local ns
        for ns in "--mount" "--user --map-root-user --mount"; do
            # shellcheck disable=SC2086
            if unshare $ns true 2>/dev/null; then
                # shellcheck disable=SC2016,SC2206
                ro_run=(unshare $ns sh -c 'mount -t tmpfs -o ro,size=64k velpo-read-only "$0" && exec "$@"' "$parent")
                break
            fi
        done
        [ ${#ro_run[@]} -gt 0 ] || { fail "no read-only parent can be made here: unshare makes no mount namespace"; ready=0; }
    fi
    if [ $ready -eq 1 ]; then
        for option in --install --install-if-missing; do
            run_without_display VELPO_ROOT="$parent/root" -- "${ro_run[@]}" "$bin" "$option"
            expect_equal "velpo $option under a read-only parent: status" 1 "$status"
            expect_equal "velpo $option under a read-only parent: output" "" "$out"
            expect_equal "velpo $option under a read-only parent: error line" \
                "Installation failed (76): Impossibile creare la cartella $parent/root/Sistema" "$err"
        done
        # Nothing made (seen here only for the folder of mode 555: a namespace's mount ends with it).
        [ -z "$(ls -A "$parent")" ] || fail "a failed installation left $(ls -A "$parent") in $parent"
    fi
    chmod 755 "$parent"

    rm -rf "$scratch"
    finish
}

# --- starting on an X server of its own -------------------------------------------------------
# Runs COMMAND (a shell command line) on a new Xvfb with VELPO_ROOT=ROOT and waits until the main
# menu's window is on show, then ends the program. The wait ends on that outcome or on the
# program's end; a program that shows nothing in 120 s has failed.
start_until_main_menu() {
    local root=$1 command=$2 log=$3
    env -u QT_QPA_PLATFORM VELPO_ROOT="$root" VELPO_COMMAND="$command" VELPO_LOG="$log" \
        xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
        sh -c "exec $VELPO_COMMAND" >"$VELPO_LOG" 2>&1 &
        pid=$!
        deadline=$((SECONDS + 120))
        shown=
        while [ $SECONDS -lt $deadline ]; do
            if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "the program ended with status $? before its main menu showed"; exit 1; fi
            id=$(xwininfo -root -tree 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) \"VELPO - Men.*/\1/p" | head -n 1)
            if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then shown=$id; break; fi
            sleep 0.1
        done
        [ -n "$shown" ] || { echo "no main menu on show within 120 s"; kill $pid; exit 1; }
        xwininfo -id "$shown" | sed -n "s/^ *\(Width\|Height\): /\1 /p" | tr "\n" " "; echo
        kill $pid; wait $pid
        exit 0'
}

first_start() {
    local bin=$1 scratch=$2
    rm -rf "$scratch" && mkdir -p "$scratch"
    local root=$scratch/root report
    # A plain start, as from the desktop's menu or the login session, with no installation yet.
    report=$(start_until_main_menu "$root" "'$bin'" "$scratch/velpo.log")
    [ $? -eq 0 ] || fail "first start: $report; program output: $(cat "$scratch/velpo.log")"
    expect_equal "first start: the main menu's size" "Width 1024 Height 768 " "$report"
    [ -f "$root/Sistema/Impostazioni.ini" ] || fail "the first start made no installation in $root"
    grep -qxF "Velpo installed in $root" "$scratch/velpo.log" || fail "the first start did not say it installed"
    finish
}

# --- the package ------------------------------------------------------------------------------
build_package() {
    local build=$1 work=$2
    rm -rf "$work" && mkdir -p "$work"
    cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; finish; }
    local debs=("$work"/velpo_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "cpack made no single velpo_*.deb: ${debs[*]}"; finish; }
    local deb=${debs[0]}
    expect_equal "the package's files" "$(cat "$here/contents.txt")" \
        "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
    # Directories 755 and files 644 owned by root, the program 755.
    local modes
    modes=$(dpkg-deb -c "$deb" | awk '{print $1, $2}' | sort -u | tr '\n' ';')
    expect_equal "the package's modes and owners" "-rw-r--r-- root/root;-rwxr-xr-x root/root;drwxr-xr-x root/root;" "$modes"
    expect_equal "the package's name" velpo "$(dpkg-deb -f "$deb" Package)"
    # The libraries the program links give its dependencies.
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    for p in libqt6widgets6 libqt6svg6 libqt6printsupport6 libsqlcipher0 libc6 fonts-liberation2; do
        [[ ",$depends," == *", $p"[\ ,]* || ",$depends," == *",$p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
    done
    dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
    finish
}

run_lintian() {
    local work=$1
    local deb=("$work"/velpo_*.deb)
    lintian --fail-on error --display-level ">=warning" "${deb[0]}" >"$work/lintian.log" 2>&1
    local status=$?
    cat "$work/lintian.log"
    [ $status -eq 0 ] || fail "lintian found errors (status $status)"
    grep -q '^E: ' "$work/lintian.log" && fail "lintian reported errors"
    finish
}

check_files() {
    local work=$1 version=$2
    local share=$work/root/usr/share
    for f in "$share/applications/velpo.desktop" "$share/xsessions/velpo.desktop"; do
        desktop-file-validate "$f" || fail "desktop-file-validate $f"
    done
    appstreamcli validate --no-net "$share/metainfo/invalid.velpo.Velpo.metainfo.xml" ||
        fail "appstreamcli validate --no-net"

    # The menu entry: Italian name and comment, starts the packaged program, shows its icon.
    local menu=$share/applications/velpo.desktop
    key() { sed -n "s/^$1=//p" "$2"; }
    expect_equal "menu entry Name" "Velpo" "$(key Name "$menu")"
    expect_equal "menu entry Comment" \
        "Programma di disegno a scansione per chi usa uno o due sensori oppure cinque tasti" "$(key Comment "$menu")"
    expect_equal "menu entry Categories" "Graphics;Education;" "$(key Categories "$menu")"
    expect_equal "menu entry Exec" "velpo" "$(key Exec "$menu")"
    expect_equal "menu entry Terminal" "false" "$(key Terminal "$menu")"
    [ -x "$work/root/usr/bin/$(key Exec "$menu")" ] || fail "the menu entry's program is not in usr/bin"
    cmp -s "$share/icons/hicolor/scalable/apps/$(key Icon "$menu").svg" "$here/../../resources/pictures/app-icon.svg" ||
        fail "the menu entry's icon is not the program's own picture"
    # The login session: the program in the foreground, so that its end ends the session.
    local session=$share/xsessions/velpo.desktop
    expect_equal "session Name" "Velpo" "$(key Name "$session")"
    expect_equal "session Exec" "velpo" "$(key Exec "$session")"

    # One version everywhere: the program, the package's changelog, the AppStream release.
    expect_equal "version of the program" "velpo $version" "$(env -u DISPLAY "$work/root/usr/bin/velpo" --version)"
    expect_equal "version of the changelog" "velpo ($version)" \
        "$(zcat "$share/doc/velpo/changelog.gz" | head -n 1 | cut -d' ' -f1-2)"
    expect_equal "version of the AppStream release" "$version" \
        "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$share/metainfo/invalid.velpo.Velpo.metainfo.xml" | head -n 1)"

    expect_equal "version of the manual page" "\"Velpo $version\"" \
        "$(zcat "$share/man/man1/velpo.1.gz" | sed -n 's/^\.TH VELPO 1 "[^"]*" \("[^"]*"\).*/\1/p')"

    # The manual page formats without a warning and names every option.
    local page warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/velpo.1.gz" 2>&1 >/dev/null)
    expect_equal "man page warnings" "" "$warnings"
    page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/velpo.1.gz" 2>/dev/null | col -b)
    for o in --help --version --install --install-if-missing --scale VELPO_ROOT; do
        grep -q -- "$o" <<<"$page" || fail "the man page does not name $o"
    done
    finish
}

start_packaged() {
    local work=$1
    local scratch=$work/start
    rm -rf "$scratch" && mkdir -p "$scratch"
    local root=$scratch/root bin=$work/root/usr/bin/velpo
    run_without_display VELPO_ROOT="$root" -- "$bin" --install
    expect_equal "packaged velpo --install: status" 0 "$status"
    [ -f "$root/Sistema/Impostazioni.ini" ] || fail "the packaged program made no installation"
    # Started as the menu entry starts it: its Exec line, the package's programs on the path.
    local exec_line report
    exec_line=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/velpo.desktop")
    report=$(PATH="$work/root/usr/bin:$PATH" start_until_main_menu "$root" "$exec_line" "$scratch/velpo.log")
    [ $? -eq 0 ] || fail "packaged start: $report; program output: $(cat "$scratch/velpo.log")"
    expect_equal "packaged start: the main menu's size" "Width 1024 Height 768 " "$report"
    ! grep -q "installed" "$scratch/velpo.log" || fail "the start over an installation installed again"
    finish
}

what=$1
shift
case $what in
command-line) command_line "$@" ;;
first-start) first_start "$@" ;;
build) build_package "$@" ;;
lintian) run_lintian "$@" ;;
files) check_files "$@" ;;
start) start_packaged "$@" ;;
*) echo "unknown step $what" >&2; exit 2 ;;
esac
