#!/usr/bin/env python3
"""Private host durability soak: concurrent writers, then kill -9 of the host, round after
round on the same data folder. After every restart each write the host acknowledged must be
listed again, and at the end SQLite's integrity check must answer "ok". Loopback only.

    bench/durability_soak.py [path/to/private_host_runner]

Environment: ROUNDS (default 10), WRITERS (default 8), KILL_AFTER (seconds of writing before
each kill, default 1.5).
"""

import http.client
import json
import shutil
import os
import random
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RUNNER = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build/tests/private_server/server/private_host_runner"
ROUNDS = int(os.environ.get("ROUNDS", "10"))
WRITERS = int(os.environ.get("WRITERS", "8"))
KILL_AFTER = float(os.environ.get("KILL_AFTER", "1.5"))
DEVICE = "soak-host"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_host(port, data_dir):
    # The runner serves until its standard input closes; a kill -9 ends it without that.
    host = subprocess.Popen([str(RUNNER), "--port", str(port), "--data-dir", str(data_dir)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if not host.stdout.readline():
        sys.exit("the host did not start: " + host.stderr.read().decode())
    return host


def request(port, method, path, body=None, timeout=10):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    headers = {"X-Device-Id": DEVICE, "Host": f"127.0.0.1:{port}"}
    payload = None
    if body is not None:
        payload = json.dumps(body)
        headers["Content-Type"] = "application/json"
    connection.request(method, path, payload, headers)
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    return answer.status, data


def writer(port, stop, acknowledged, lock, counts):
    while not stop.is_set():
        payee_id = str(uuid.uuid4())
        try:
            status, _ = request(port, "POST", "/api/app/payees", {"id": payee_id, "name": "Soak " + payee_id})
        except (OSError, http.client.HTTPException):
            counts["cut"] += 1  # the host went away mid-request: not acknowledged
            continue
        if status == 200:
            with lock:
                acknowledged.add(payee_id)
        else:
            counts["refused"] += 1


def listed_ids(port):
    status, data = request(port, "GET", "/api/app/payees", timeout=60)
    if status != 200:
        sys.exit(f"listing payees answered {status}: {data[:200]!r}")
    return {payee["id"] for payee in json.loads(data)["payees"]}


def main():
    if not RUNNER.exists():
        sys.exit(f"no runner at {RUNNER} (build the tests first)")
    work = Path(tempfile.mkdtemp(prefix="tolvane-soak-"))
    data_dir = work / "app"
    acknowledged, lock = set(), threading.Lock()
    counts = {"cut": 0, "refused": 0}
    missing_total, writing_seconds, restart_seconds = 0, 0.0, []
    port = free_port()

    host = start_host(port, data_dir)
    status, data = request(port, "POST", "/api/private/activate", {"deploymentMode": "private", "deviceId": DEVICE})
    if status != 200:
        sys.exit(f"set-up answered {status}: {data!r}")

    for round_number in range(1, ROUNDS + 1):
        stop = threading.Event()
        writers = [threading.Thread(target=writer, args=(port, stop, acknowledged, lock, counts))
                   for _ in range(WRITERS)]
        began = time.monotonic()
        for thread in writers:
            thread.start()
        time.sleep(KILL_AFTER * random.uniform(0.5, 1.5))
        host.send_signal(signal.SIGKILL)
        host.wait()
        writing_seconds += time.monotonic() - began
        stop.set()
        for thread in writers:
            thread.join()

        restart_began = time.monotonic()
        host = start_host(port, data_dir)
        restart_seconds.append(time.monotonic() - restart_began)
        with lock:
            missing = acknowledged - listed_ids(port)
        missing_total += len(missing)
        print(f"round {round_number}: {len(acknowledged)} acknowledged so far, {len(missing)} missing after kill -9")

    host.stdin.close()
    host.wait(timeout=30)
    database = next(data_dir.rglob("*.sqlite3"))
    with sqlite3.connect(database) as connection:
        integrity = connection.execute("PRAGMA integrity_check").fetchone()[0]

    print(f"rounds: {ROUNDS}, writers: {WRITERS}")
    print(f"acknowledged writes: {len(acknowledged)} ({len(acknowledged) / writing_seconds:.0f} per second of writing)")
    print(f"requests cut by the kill: {counts['cut']}, refused: {counts['refused']}")
    print(f"acknowledged but missing: {missing_total}")
    print(f"restart after kill -9: {1000 * max(restart_seconds):.0f} ms at most")
    print(f"integrity_check: {integrity}")
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if missing_total == 0 and integrity == "ok" else 1)


if __name__ == "__main__":
    main()
