#!/usr/bin/env bash
# Runs a test binary against a CUPS of its own whose only printer, the default one, is a CUPS-PDF
# queue: the page that the program prints comes out as a PDF file in a folder of the run.
#
#   with-cups.sh WORK BINARY [ARGUMENT...]
#
# WORK is the folder under which each run makes a folder of its own (runs may overlap); the
# arguments go to the binary. The scheduler (cupsd, in the foreground) has its own configuration,
# server root, spool, state, cache, logs and temporary folder there, and listens only on a domain
# socket there; the binary is given CUPS_SERVER (that socket), CUPS_SERVERROOT (an empty folder,
# so that no client configuration of the machine is read), HOME (an empty folder, so that no
# user's lpoptions choose another default), VELPO_CUPS_QUEUE (the queue's name) and
# VELPO_CUPS_OUTPUT (the folder where the queue writes each job's PDF file).
#
# The CUPS-PDF backend reads the configuration of a queue from /etc/cups/cups-pdf-NAME.conf,
# where NAME is the device's (cups-pdf:/NAME): each run writes one there under a name of its own
# and removes it at the end; the machine's own files are left as they are. The scheduler is
# stopped at the end, however the run ends.
#
# Where no such CUPS can be started (not root, no cupsd, no CUPS-PDF backend, a scheduler that
# does not start), the script says why and exits 77, which ctest counts as skipped.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: $0 WORK BINARY [ARGUMENT...]" >&2; exit 2; }
base=$1 binary=$2
shift 2
me="${0##*/}"

skip() {
  status=77
  echo "$me: $*" >&2
  echo "$me: no CUPS of the test's own can be started here, so the printing tests through a print queue are not run." >&2
  exit 77
}

backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ "$(id -u)" -eq 0 ] || skip "not root: the CUPS-PDF backend runs only under a scheduler started as root."
PATH="$PATH:/usr/sbin:/sbin"
for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh installs cups)."
done
[ -x "$backend" ] || skip "$backend is missing (scripts/install-deps.sh installs printer-driver-cups-pdf)."
[ -r "$ppd" ] || skip "$ppd is missing (scripts/install-deps.sh installs printer-driver-cups-pdf)."
[ -d /etc/cups ] && [ -w /etc/cups ] || skip "/etc/cups is not writable: the queue's CUPS-PDF configuration cannot be put there."

mkdir -p "$base" || exit 1
# The configurations left by runs that were killed, whose folders are gone.
for old in /etc/cups/cups-pdf-velpo-test-*.conf; do
  [ -f "$old" ] || continue
  out=$(sed -n 's/^Out //p' "$old")
  [ -n "$out" ] && [ ! -d "$out" ] && rm -f "$old"
done
# The filters run as the scheduler's user (lp), who must reach the run's folder. A folder that it
# cannot reach (a build folder under root's home), or too deep for the domain socket's short
# path (108 bytes), gives way to one in the temporary folder.
run=$(mktemp -d "$base/run.XXXXXX") || exit 1
chmod 755 "$run"
if [ ${#run} -gt 90 ] || ! setpriv --reuid=lp --regid=lp --clear-groups test -x "$run" 2>/dev/null; then
  rmdir "$run"
  run=$(mktemp -d /tmp/velpo-cups.XXXXXX) || exit 1
  chmod 755 "$run"
fi
queue="velpo-test-${run##*.}"
queue_conf="/etc/cups/cups-pdf-$queue.conf"
socket="$run/cups.sock"
cupsd_pid=""
status=1

finish() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -f "$queue_conf"
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
    rm -rf "$run"
  else
    echo "$me: the scheduler's and the backend's logs are kept in $run/log" >&2
  fi
}
trap 'finish' EXIT
trap 'exit 130' INT TERM

mkdir -p "$run"/{server,spool,state,cache,log,tmp,jobs,cups-pdf-spool,client,home}
chmod 1777 "$run/tmp"
cat >"$run/server/cups-files.conf" <<EOF
ServerRoot $run/server
RequestRoot $run/spool
StateDir $run/state
CacheDir $run/cache
TempDir $run/tmp
ErrorLog $run/log/error_log
AccessLog $run/log/access_log
PageLog $run/log/page_log
Printcap $run/printcap
ServerKeychain $run/server/ssl
SystemGroup root
FileDevice No
EOF
cat >"$run/server/cupsd.conf" <<EOF
Listen $socket
LogLevel debug
MaxLogSize 0
ErrorPolicy abort-job
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$queue_conf" <<EOF
# The CUPS-PDF queue of one test run (tests/cups/with-cups.sh): removed when the run ends.
Out $run/jobs
AnonDirName $run/jobs
Spool $run/cups-pdf-spool
Log $run/log
LogType 3
GSTmp $run/tmp
EOF

# The scheduler ends with this script, even one killed at a timeout (its parent-death signal).
pdeathsig=()
if setpriv --help 2>/dev/null | grep -q -- --pdeathsig; then pdeathsig=(setpriv --pdeathsig TERM); fi
"${pdeathsig[@]}" cupsd -f -c "$run/server/cupsd.conf" -s "$run/server/cups-files.conf" >"$run/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER="$socket"
# The scheduler answers once it is ready; one that ends or never answers is not there to use.
deadline=$((SECONDS + 30))
until [ "$(lpstat -h "$socket" -r 2>/dev/null)" = "scheduler is running" ]; do
  if ! kill -0 "$cupsd_pid" 2>/dev/null; then
    wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=""
    skip "cupsd did not start: $(tail -n 5 "$run/log/cupsd.out" "$run/log/error_log" 2>/dev/null)"
  fi
  [ $SECONDS -lt $deadline ] || skip "cupsd did not answer on $socket within 30 s."
  sleep 0.1
done

if ! lpadmin -h "$socket" -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" 2>"$run/log/lpadmin.out" ||
   ! lpadmin -h "$socket" -d "$queue" 2>>"$run/log/lpadmin.out"; then
  echo "$me: the queue $queue could not be made:" >&2
  cat "$run/log/lpadmin.out" >&2
  exit 1
fi

env -u PRINTER -u LPDEST CUPS_SERVERROOT="$run/client" HOME="$run/home" \
  VELPO_CUPS_QUEUE="$queue" VELPO_CUPS_OUTPUT="$run/jobs" "$binary" "$@"
status=$?
exit $status
