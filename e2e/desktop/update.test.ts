// The self-update road in the real window: check → offer → install a signed release →
// restart into it, with the Private host back on its port.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { makeCertificates, makeUpdateSigner, startUpdateService } from "./update-server.ts";
import { automationBinary, callBridge, launchApp, makeUserFolders, waitFor } from "./webdriver.ts";

const sha256 = (bytes: Buffer) => createHash("sha256").update(bytes).digest("hex");

function pidOf(executable: string): number {
  const found = execFileSync("pgrep", ["-f", "-x", executable], { encoding: "utf8" }).trim().split("\n");
  return Number(found[0]);
}

// Whether the web view's local-storage files on disk (the database or its write-ahead log)
// hold every one of these texts, as UTF-8 or UTF-16.
function storedOnDisk(dataDir: string, texts: string[]): true | undefined {
  const folder = join(dataDir, "com.tolvane.desktop", "webview", "localstorage");
  if (!existsSync(folder)) return undefined;
  const files = readdirSync(folder).map((name) => readFileSync(join(folder, name)));
  const holds = (text: string) =>
    files.some((bytes) => bytes.includes(Buffer.from(text, "utf8")) || bytes.includes(Buffer.from(text, "utf16le")));
  return texts.every(holds) ? true : undefined;
}

// The inode of the file a process runs, or nothing once it has ended.
function runningInode(pid: number): number | undefined {
  try {
    return statSync(`/proc/${pid}/exe`).ino;
  } catch {
    return undefined;
  }
}

describe("self-update", () => {
  it("installs a signed newer release and restarts into it", async () => {
    const folders = makeUserFolders();
    const work = mkdtempSync(join(tmpdir(), "tolvane-update-"));
    const installed = join(work, "install", "tolvane");
    mkdirSync(join(work, "install"));
    copyFileSync(automationBinary(), installed);
    chmodSync(installed, 0o755);
    // The new release: the same program with a marker appended, so its bytes are its own.
    const payload = Buffer.concat([readFileSync(automationBinary()), Buffer.from("\nTOLVANE 2.57.0 test release\n")]);
    const certificates = makeCertificates(work);
    const signer = makeUpdateSigner();
    const service = await startUpdateService(certificates, "2.57.0", payload, signer.signatureSetting(payload));
    let pid = 0;
    try {
      const app = await launchApp(
        {
          ...folders.env,
          TOLVANE_TEST_UPDATE_ENDPOINT: service.endpoint,
          TOLVANE_TEST_UPDATE_PUBKEY: signer.publicKeySetting,
          TOLVANE_TEST_UPDATE_CA_FILE: certificates.caFile,
        },
        installed,
      );
      const text = await waitFor(
        () =>
          app.session.execute<string | null>(
            `const dialog = document.querySelector('[role="alertdialog"]'); return dialog ? dialog.innerText : null;`,
          ).then((value) => value ?? undefined),
        60_000,
        "the update offer",
      );
      expect(text).toContain("Update available");
      expect(text).toContain("Version 2.57.0 is ready to install. Signed test release.");
      expect(service.requests[0]).toBe("/api/updates/latest?platform=linux-x86_64");

      // A private workspace on this computer, so the next start runs the Private host; the
      // running program holds the host's port until it restarts.
      await app.session.execute(
        `localStorage.setItem("marrowbeckfern.runtimeConfig", JSON.stringify({ mode: "private", apiBaseUrl: arguments[0], lanSharing: false }));
        localStorage.setItem("marrowbeckfern.registration", JSON.stringify({ deploymentMode: "private", appType: "REAL_ESTATE" }));`,
        app.hostUrl,
      );
      expect(await callBridge(app.session, "start_private_server", { lanAccess: false })).toMatchObject({ ok: true });
      expect((await fetch(`${app.hostUrl}/health`)).status).toBe(200);
      await waitFor(
        async () => storedOnDisk(folders.dataDir, ["marrowbeckfern.runtimeConfig", "marrowbeckfern.registration", app.hostUrl]),
        60_000,
        "local storage to reach the disk",
      );

      pid = pidOf(installed);
      const oldInode = statSync(installed).ino;
      expect(runningInode(pid)).toBe(oldInode);
      await app.session.execute(
        `[...document.querySelectorAll("button")].find((b) => b.textContent === "Install now").click();`,
      );
      // The same process now runs the new file: exec replaced the old image.
      const restartedAt = await waitFor(
        async () => {
          const inode = runningInode(pid);
          return inode !== undefined && inode !== oldInode && inode === statSync(installed).ino ? Date.now() : undefined;
        },
        60_000,
        "the program to restart into the installed release",
      );
      expect(sha256(readFileSync(installed))).toBe(sha256(payload));
      expect(sha256(readFileSync(`/proc/${pid}/exe`))).toBe(sha256(payload));
      expect(service.requests).toContain("/download/tolvane");

      await waitFor(
        () => fetch(`${app.hostUrl}/health`).then((r) => (r.ok ? true : undefined), () => undefined),
        60_000,
        "the Private host of the restarted program",
      );
      console.log(`Private host back ${Date.now() - restartedAt} ms after the restart`);
      await app.stop();
    } finally {
      if (pid && runningInode(pid) !== undefined) process.kill(pid, "SIGKILL");
      await service.close();
      folders.remove();
      rmSync(work, { recursive: true, force: true });
    }
  }, 120_000);
});
