#!/usr/bin/env bash
# Private host HTTP throughput against nginx serving the same bytes from a static file, the
# general-cheque and cheque-job lists (a rotating mix of filtered pages) against a raw SQLite
# read of the same rows, throughput as connections grow, and the memory of 10,000 idle
# keep-alive connections against nginx holding as many. Everything runs on loopback.
#
#   bench/server_bench.sh [path/to/private_host_runner]
#
# Environment: DURATION (wrk run length, default 10s), CONNECTIONS (default 64),
# IDLE_CONNECTIONS (default 10000), SCALE_DURATION (each step of the connection sweep, default 3s).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runner=${1:-$root/build/tests/private_server/server/private_host_runner}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
idle_connections=${IDLE_CONNECTIONS:-10000}
scale_duration=${SCALE_DURATION:-3s}
cores=$(nproc)
threads=4  # wrk threads; nginx runs one worker per core, as the host does

for tool in wrk nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -x "$runner" ] || { echo "no runner at $runner (build the tests first)" >&2; exit 1; }

# Room for the idle connections on both ends, for this shell and its children.
ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" -lt $((idle_connections + 1000)) ]; then
  echo "open-file limit $(ulimit -n) is too low for $idle_connections idle connections" >&2
  exit 1
fi

work=$(mktemp -d)
chmod 755 "$work"
runner_pid=""
nginx_pid=""
feeder_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null && wait "$runner_pid" 2>/dev/null
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

host_port=$(free_port)
nginx_port=$(free_port)

# The host runs until its standard input closes; keep it open with a fifo.
mkfifo "$work/host-stdin"
sleep 100000 >"$work/host-stdin" &
feeder_pid=$!
"$runner" --port "$host_port" --data-dir "$work/app" <"$work/host-stdin" >"$work/host-status" 2>"$work/host-errors" &
runner_pid=$!
for _ in $(seq 100); do
  [ -s "$work/host-status" ] && break
  sleep 0.05
done
[ -s "$work/host-status" ] || { echo "the host did not start: $(cat "$work/host-errors")" >&2; exit 1; }
host="http://127.0.0.1:$host_port"

mkdir -p "$work/www" "$work/nginx-temp"
chmod 755 "$work/www"
curl -sf "$host/health" >"$work/www/health"

cat >"$work/nginx.conf" <<EOF
worker_processes $cores;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 20000; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx-temp/body;
  proxy_temp_path $work/nginx-temp/proxy;
  fastcgi_temp_path $work/nginx-temp/fastcgi;
  uwsgi_temp_path $work/nginx-temp/uwsgi;
  scgi_temp_path $work/nginx-temp/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    default_type application/json;
  }
}
EOF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$nginx_port/health" >/dev/null 2>&1 && break
  sleep 0.05
done
cmp -s <(curl -sf "http://127.0.0.1:$nginx_port/health") "$work/www/health" ||
  { echo "nginx does not serve the same bytes" >&2; exit 1; }

# Prints "<requests per second> <p99 in ms>" for one wrk run.
measure() {
  local url=$1
  shift
  local count=${MEASURE_CONNECTIONS:-$connections}
  wrk -t"$((count < threads ? count : threads))" -c"$count" -d"${MEASURE_DURATION:-$duration}" --latency "$@" "$url" | awk '
    /Requests\/sec:/ { rate = $2 }
    $1 == "99%" {
      value = $2
      if (value ~ /us$/) { sub(/us$/, "", value); ms = value / 1000 }
      else if (value ~ /ms$/) { sub(/ms$/, "", value); ms = value }
      else if (value ~ /s$/) { sub(/s$/, "", value); ms = value * 1000 }
    }
    END { printf "%.0f %.3f\n", rate, ms }'
}

report() {
  local name=$1 host_result=$2 nginx_result=$3
  read -r host_rate host_p99 <<<"$host_result"
  read -r nginx_rate nginx_p99 <<<"$nginx_result"
  printf '%-22s host %9s req/s  p99 %8s ms | nginx %9s req/s  p99 %8s ms | host/nginx %5.1f %%\n' \
    "$name" "$host_rate" "$host_p99" "$nginx_rate" "$nginx_p99" \
    "$(awk -v a="$host_rate" -v b="$nginx_rate" 'BEGIN { print (b > 0 ? 100 * a / b : 0) }')"
}

echo "wrk: $threads threads, $connections keep-alive connections, $duration per run"
health_host=$(measure "$host/health")
health_nginx=$(measure "http://127.0.0.1:$nginx_port/health")
report "GET /health" "$health_host" "$health_nginx"
# The same pipeline without storage work: the framework's 404 (empty body) against nginx's /health.
report "GET /nowhere (404)" "$(measure "$host/nowhere")" "$health_nginx"

# Gated lists at office scale: the host set up with 1,000 catalog banks, then 10,000 general
# cheques and 10,000 cheque jobs saved through the API; filtered, searched pages of them.
python3 - "$host_port" <<'PY'
import http.client, json, sys
port = int(sys.argv[1])
connection = http.client.HTTPConnection("127.0.0.1", port)
def send(method, path, body, device="bench-host"):
    headers = {"Content-Type": "application/json", "X-Device-Id": device}
    connection.request(method, path, json.dumps(body), headers)
    answer = connection.getresponse()
    answer.read()
    if answer.status != 200:
        raise SystemExit(f"{method} {path}: {answer.status}")
banks = [{"id": f"bank-{i}", "name": f"Bank {i}", "source": "catalog", "description": "Catalog bank " * 4,
          "logoUrl": f"http://127.0.0.1:3584/assets/bank-{i}.png" if i % 2 else ""} for i in range(1000)]
send("POST", "/api/private/activate",
     {"registration": {"deploymentMode": "private", "deviceId": "bench-host", "appType": "GENERAL"}, "banks": banks})
payees = ["Al Noor Facilities Management L.L.C.", "Harbour Tower Owners", "\u00c9lodie Marchand", "Gulf Supplies"]
statuses = ["Issued", "Received", "Delivered", "Honored"]
for i in range(10000):
    details = [{"id": f"d{i}-{n}", "docNo": f"INV-{i * 3 + n}", "refNo": f"R-{n}", "date": "15/03/2026",
                "description": "Maintenance services for building block", "amount": "1,250.00"} for n in range(3)]
    send("POST", "/api/app/general-cheques",
         {"chequebookId": f"chequebook-{i % 20}", "chequeNumber": 100000 + i, "voucherNo": str(5000 + i),
          "payee": payees[i % 4], "payeeName": payees[i % 4], "crossing": "A/C Payee", "amount": "3,750.00",
          "memo": "Quarterly maintenance contract payment", "issueDate": f"{1 + i % 28:02d}/03/2026",
          "chequeDate": f"{1 + i % 28:02d}/04/2026", "status": statuses[i % 4], "paymentDetails": details,
          "bank": {"id": f"bank-{i % 7}", "name": f"Bank {i % 7}"}, "template": {"id": "t-1", "name": "Standard leaf"}})
    send("POST", "/api/app/cheque-jobs",
         {"voucherNo": str(9000 + i), "customer": payees[i % 4], "payee": payees[(i + 1) % 4], "unit": f"Unit {i % 300}",
          "contactNo": "050 000 0000", "propertyRef": f"P-{i % 90}",
          "bank": {"id": f"bank-{i % 7}", "name": f"Bank {i % 7}"}, "template": {"id": "t-1", "name": "Standard leaf"},
          "cheques": [{"payee": payees[i % 4], "amount": "1,000.00", "chequeDate": "01/05/2026"}] * 4})
PY
# The peer for the lists: raw SQLite reading the same 10,000 rows, most recently updated first.
raw_read_ms=$(python3 - "$work/app/private/tolvane-private.sqlite3" <<'PY'
import sqlite3, sys, time
connection = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
runs = []
for _ in range(7):
    start = time.perf_counter()
    rows = connection.execute("SELECT payload_json FROM private_resources WHERE resource_type = 'general-cheque' "
                              "AND deleted_at IS NULL ORDER BY updated_at DESC").fetchall()
    runs.append((time.perf_counter() - start) * 1000)
print(f"{sorted(runs)[3]:.2f}")
PY
)
echo "raw SQLite read of the 10,000 general cheques: $raw_read_ms ms (median of 7)"

# Prints "<requests per second> <p50 in ms> <p99 in ms>" for one wrk run.
measure_latency() {
  local url=$1
  shift
  wrk -t"$threads" -c"$connections" -d"$duration" --latency "$@" "$url" | awk '
    function ms(value) {
      if (value ~ /us$/) { sub(/us$/, "", value); return value / 1000 }
      if (value ~ /ms$/) { sub(/ms$/, "", value); return value }
      sub(/s$/, "", value); return value * 1000
    }
    /Requests\/sec:/ { rate = $2 }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    END { printf "%.0f %.3f %.3f\n", rate, p50, p99 }'
}

# One list figure: the chosen percentile against its target and as a multiple of the raw read.
report_list() {
  local name=$1 which=$2 target_ms=$3 result=$4
  read -r rate p50 p99 <<<"$result"
  local value=$p99
  [ "$which" = p50 ] && value=$p50
  printf '%-32s %7s req/s  p50 %8s ms  p99 %8s ms | %s = %.2f x the raw SQLite read (target %s < %s ms)\n' \
    "$name" "$rate" "$p50" "$p99" "$which" "$(awk -v a="$value" -v b="$raw_read_ms" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
    "$which" "$target_ms"
}

curl -sf -H "X-Device-Id: bench-host" "$host/api/app/banks" >"$work/www/banks"
listing_host=$(measure "$host/api/app/banks" -H "X-Device-Id: bench-host")
listing_nginx=$(measure "http://127.0.0.1:$nginx_port/banks")
report "GET /api/app/banks" "$listing_host" "$listing_nginx"
# The first page of a kind after start reads the list and works out its filter fields once;
# that one request is timed on its own, the steady pages after it by wrk.
first_page() {
  local name=$1 url=$2
  printf '%-32s first page after start (reads and indexes the 10,000 records) %s ms\n' "$name" \
    "$(curl -sf -o /dev/null -w '%{time_total}' -H "X-Device-Id: bench-host" "$url" | awk '{ printf "%.1f", $1 * 1000 }')"
}
# A rotating mix of filtered pages, so no one answer is simply repeated.
write_mix() {
  local file=$1
  shift
  {
    echo 'local paths = {'
    for path in "$@"; do echo "  \"$path\","; done
    echo '}'
    echo 'local next = 0'
    echo 'request = function()'
    echo '  next = next % #paths + 1'
    echo '  return wrk.format("GET", paths[next], { ["X-Device-Id"] = "bench-host" })'
    echo 'end'
  } >"$file"
}
write_mix "$work/cheques.lua" \
  "/api/app/general-cheques?search=noor&status=issued&issueDateFrom=01/03/2026&page=3&pageSize=20" \
  "/api/app/general-cheques?chequebookId=chequebook-7&page=2" \
  "/api/app/general-cheques?search=inv-77" \
  "/api/app/general-cheques?payee=harbour&chequeDateFrom=2026-04-10&chequeDateTo=2026-04-20" \
  "/api/app/general-cheques?voucherNo=59&pageSize=50" \
  "/api/app/general-cheques?status=Honored&page=40"
write_mix "$work/jobs.lua" \
  "/api/app/cheque-jobs?search=tower&createdDateFrom=2020-01-01&page=2&pageSize=20" \
  "/api/app/cheque-jobs?bankId=bank-3&page=5" \
  "/api/app/cheque-jobs?search=unit%2012&pageSize=50" \
  "/api/app/cheque-jobs?createdDateTo=2020-01-01"
first_page "general cheques, filtered page" "$host/api/app/general-cheques?search=noor&status=issued&issueDateFrom=01/03/2026&page=3&pageSize=20"
report_list "general cheques, filtered mix" p99 50 "$(measure_latency "$host/" -s "$work/cheques.lua")"
first_page "cheque jobs, filtered page" "$host/api/app/cheque-jobs?search=tower&createdDateFrom=2020-01-01&page=2&pageSize=20"
report_list "cheque jobs, filtered mix" p99 50 "$(measure_latency "$host/" -s "$work/jobs.lua")"

# Throughput as connections grow, up to the number of cores, against nginx at the same count.
echo "connection sweep ($scale_duration per step, $cores cores): filtered general-cheque mix, and GET /health"
for count in 1 2 4 8 16 32 64; do
  [ "$count" -gt $((2 * cores)) ] && break
  read -r mix_rate _ <<<"$(MEASURE_CONNECTIONS=$count MEASURE_DURATION=$scale_duration measure "$host/" -s "$work/cheques.lua")"
  read -r health_rate _ <<<"$(MEASURE_CONNECTIONS=$count MEASURE_DURATION=$scale_duration measure "$host/health")"
  read -r nginx_rate _ <<<"$(MEASURE_CONNECTIONS=$count MEASURE_DURATION=$scale_duration measure "http://127.0.0.1:$nginx_port/health")"
  printf '  %2d connections: lists %7s req/s | health %7s req/s | nginx %7s req/s | health/nginx %5.1f %%\n' \
    "$count" "$mix_rate" "$health_rate" "$nginx_rate" \
    "$(awk -v a="$health_rate" -v b="$nginx_rate" 'BEGIN { print (b > 0 ? 100 * a / b : 0) }')"
done

# Idle keep-alive connections: each makes one request and then stays open doing nothing.
threads_of() { awk '/^Threads:/ { print $2 }' "/proc/$runner_pid/status"; }
rss_of() { awk '/^VmRSS:/ { print $2 }' "/proc/$runner_pid/status"; }
threads_before=$(threads_of)
rss_before=$(rss_of)
cat >"$work/idle.py" <<'EOF'
import socket, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
request = b"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
held = []
for _ in range(count):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(request)
    held.append(s)
for s in held:
    answer = b""
    while b"\r\n\r\n" not in answer:
        answer += s.recv(4096)
    if not answer.startswith(b"HTTP/1.1 200"):
        raise SystemExit("an idle connection got " + answer[:20].decode())
print("ready", flush=True)
sys.stdin.readline()
alive = 0
for s in held:
    s.setblocking(False)
    try:
        alive += 0 if s.recv(1) == b"" else 1
    except BlockingIOError:
        alive += 1
print(alive, flush=True)
EOF
# The peer: nginx holding as many idle connections, its worker processes' memory alike.
nginx_rss() {
  local total=0 pid
  for pid in $(pgrep -P "$nginx_pid"); do total=$((total + $(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"))); done
  echo "$total"
}
nginx_before=$(nginx_rss)
coproc NGINX_IDLE { python3 "$work/idle.py" "$nginx_port" "$idle_connections"; }
read -r nginx_state <&"${NGINX_IDLE[0]}"
[ "$nginx_state" = "ready" ] || { echo "idle connections to nginx could not be opened" >&2; exit 1; }
nginx_idle=$(nginx_rss)
echo "check" >&"${NGINX_IDLE[1]}"
read -r _ <&"${NGINX_IDLE[0]}"
wait "$NGINX_IDLE_PID" 2>/dev/null || true

coproc IDLE { python3 "$work/idle.py" "$host_port" "$idle_connections"; }
idle_out=${IDLE[0]}
idle_in=${IDLE[1]}
read -r idle_state <&"$idle_out"
[ "$idle_state" = "ready" ] || { echo "idle connections could not be opened" >&2; exit 1; }
threads_idle=$(threads_of)
rss_idle=$(rss_of)
health_busy=$(measure "$host/health")
echo "check" >&"$idle_in"
read -r still_open <&"$idle_out"
wait "$IDLE_PID" 2>/dev/null || true
read -r busy_rate busy_p99 <<<"$health_busy"
read -r quiet_rate quiet_p99 <<<"$health_host"
printf 'GET /health with %s idle connections held: %s req/s  p99 %s ms (without: %s req/s  p99 %s ms; %.1f %%)\n' \
  "$idle_connections" "$busy_rate" "$busy_p99" "$quiet_rate" "$quiet_p99" \
  "$(awk -v a="$busy_rate" -v b="$quiet_rate" 'BEGIN { print (b > 0 ? 100 * a / b : 0) }')"
host_each=$(awk -v a="$rss_before" -v b="$rss_idle" -v n="$idle_connections" 'BEGIN { print (b - a) / n }')
nginx_each=$(awk -v a="$nginx_before" -v b="$nginx_idle" -v n="$idle_connections" 'BEGIN { print (b - a) / n }')
printf 'idle connections: %s opened, %s still open after the run; host threads %s -> %s; RSS %s kB -> %s kB = %.2f kB each | nginx workers %s kB -> %s kB = %.2f kB each | host/nginx %.2f x\n' \
  "$idle_connections" "$still_open" "$threads_before" "$threads_idle" "$rss_before" "$rss_idle" "$host_each" \
  "$nginx_before" "$nginx_idle" "$nginx_each" "$(awk -v a="$host_each" -v b="$nginx_each" 'BEGIN { print (b > 0 ? a / b : 0) }')"
