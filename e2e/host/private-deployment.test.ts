// A Private deployment end to end in Chromium against the real Private host: the host
// computer sets itself up and copies the catalog; a workstation pairs with a host over
// the network, loses it and finds it again, and is signed out when the host no longer
// knows it; a cloud workspace works against the remote service.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromiumLaunchOptions } from "../../web/chromium.ts";
import { freePort, hostProcess, openComputer, type Computer, type HostProcess } from "./harness.ts";
import { makeVerifier, startRemoteServiceDouble, type RemoteServiceDouble } from "./remote-service-double.ts";

const screenshots = process.env.TOLVANE_E2E_SCREENSHOTS;
const hostMachineId = "mac-4C4C4544-0042-3510-8051-B7C04F4E3232";
const verifier = makeVerifier("office-secret");

let browser: Browser;
let remote: RemoteServiceDouble;
const hosts: HostProcess[] = [];
const dataDirs: string[] = [];

async function snapshot(page: Page, name: string) {
  if (screenshots) await page.screenshot({ path: join(screenshots, `${name}.png`) });
}

async function newHost(port?: number): Promise<HostProcess> {
  const dir = await mkdtemp(join(tmpdir(), "tolvane-host-"));
  dataDirs.push(dir);
  const host = hostProcess(port ?? (await freePort()), dir);
  hosts.push(host);
  return host;
}

function hostUrl(host: HostProcess, path: string) {
  return `http://127.0.0.1:${host.port}${path}`;
}

// Sets a running host up for an office, as the host computer's set-up would.
async function activate(host: HostProcess, registration: Record<string, unknown>) {
  const answer = await fetch(hostUrl(host, "/api/private/activate"), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ registration }),
  });
  expect(answer.status).toBe(200);
}

async function validate(host: HostProcess, deviceId: string) {
  const answer = await fetch(hostUrl(host, "/api/app/validate"), { headers: { "X-Device-Id": deviceId } });
  return ((await answer.json()) as { registration: Record<string, unknown> }).registration;
}

async function waitForWorkspace(page: Page) {
  await page.getByRole("navigation").first().waitFor();
}

async function pairWith(page: Page, address: string, code: string) {
  await page.getByRole("switch", { name: "On-premises setup" }).click();
  await page.getByLabel("Private host address").fill(address);
  await page.getByLabel("Pairing code").fill(code);
  await page.getByRole("button", { name: "Pair with host" }).click();
}

beforeAll(async () => {
  browser = await chromium.launch(chromiumLaunchOptions());
  remote = await startRemoteServiceDouble();
});

afterAll(async () => {
  await Promise.all(hosts.map((host) => host.stop()));
  await remote?.close();
  await browser?.close();
  await Promise.all(dataDirs.map((dir) => rm(dir, { recursive: true, force: true })));
});

describe("the host computer", () => {
  // The host that the first scenario set up and filled with the catalog.
  let syncedHost: HostProcess | undefined;

  it("sets itself up as the Private host, copies the catalog with progress and brings the safety password", async () => {
    const host = await newHost();

    remote.safetyPassword = { safetyPasswordRequired: true, safetyPasswordVerifier: verifier };
    // Image downloads are slowed a little, so the progress card stays on screen to be seen.
    remote.inject({ path: "/api/app/private-asset", delayMs: 400, times: 5 });
    const computer = await openComputer(browser, { remote, shell: { machineId: hostMachineId, deviceName: "Host PC", host } });
    const { page } = computer;
    await page.getByRole("heading", { name: "Set up TOLVANE" }).waitFor();
    await page.getByLabel("Company name").fill("Harbour Office");
    await snapshot(page, "setup-host");
    await page.getByRole("button", { name: "Continue" }).click();

    await page.getByRole("status").filter({ hasText: "Downloading bank and cheque assets" }).waitFor();
    await snapshot(page, "catalog-sync-progress");
    await page.getByText("Offline banks and cheque templates are ready.").waitFor();
    await waitForWorkspace(page);

    expect(await computer.storage("marrowbeckfern.runtimeConfig")).toEqual({
      mode: "private",
      apiBaseUrl: `http://127.0.0.1:${host.port}/`,
      lanSharing: false,
    });
    const progress = (await computer.events())
      .filter((event) => event.name === "marrowbeckfern:private-catalog-sync")
      .map((event) => event.detail as { status: string; completed?: number; total?: number | null });
    expect(progress[0]).toEqual({ status: "syncing", completed: 0, total: null });
    expect(progress.slice(1, -1)).toEqual([0, 1, 2, 3, 4, 5].map((completed) => ({ status: "syncing", completed, total: 5 })));
    expect(progress.at(-1)).toEqual({ status: "complete", completed: 5, total: 5 });

    // Every catalog image now lives on the host: found under its catalog key and served by
    // the host itself with the bytes and type that the remote service gave.
    for (const [key, image] of remote.images) {
      const lookup = await fetch(hostUrl(host, `/api/private/catalog-asset?${new URLSearchParams({ key })}`), {
        headers: { "X-Device-Id": hostMachineId },
      });
      const found = (await lookup.json()) as { found: boolean; upload: { key: string; url: string } };
      expect(found.found).toBe(true);
      expect(found.upload.url).toBe(hostUrl(host, `/assets/${found.upload.key}`));
      const served = await fetch(found.upload.url);
      expect(served.headers.get("content-type")).toBe(image.contentType);
      expect(Buffer.from(await served.arrayBuffer()).equals(image.bytes)).toBe(true);
    }
    const status = await fetch(hostUrl(host, "/api/private/catalog-status"), { headers: { "X-Device-Id": hostMachineId } });
    expect(await status.json()).toEqual({ ready: true });

    // The office's safety password reached the host, and no push of the sync took it back.
    await expect
      .poll(() => validate(host, hostMachineId))
      .toMatchObject({ safetyPasswordRequired: true, safetyPasswordVerifier: verifier, companyName: "Harbour Office" });
    await computer.context.close();
    syncedHost = host;
  });

  it("lists the copied banks with logos served by the host", async () => {
    const host = syncedHost;
    // Fails rather than skips: a catalog that was not copied is a fault of this flow.
    expect(host, "the host of the catalog copy above").toBeDefined();
    const banks = await fetch(hostUrl(host!, "/api/app/banks"), { headers: { "X-Device-Id": hostMachineId } });
    expect(banks.status).toBe(200);
    const { banks: list } = (await banks.json()) as { banks: { logoUrl: string }[] };
    expect(list).toHaveLength(2);
    for (const bank of list) {
      expect(bank.logoUrl.startsWith(hostUrl(host!, "/assets/"))).toBe(true);
      expect((await fetch(bank.logoUrl)).headers.get("content-type")).toBe("image/png");
    }
  });
});

describe("a workstation", () => {
  let host: HostProcess;
  let workstation: Computer;

  beforeAll(async () => {
    host = await newHost();
    await host.start(true);
    await activate(host, {
      deploymentMode: "private",
      appType: "REAL_ESTATE",
      deviceId: hostMachineId,
      companyName: "Harbour Office",
      safetyPasswordRequired: true,
      safetyPasswordVerifier: verifier,
    });
  });

  it("is refused with a wrong pairing code and keeps no configuration", async () => {
    const stranger = await openComputer(browser, { remote });
    const { page } = stranger;
    await pairWith(page, `127.0.0.2:${host.port}`, "WRONG234");
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("The pairing code is not valid.");
    await snapshot(page, "setup-wrong-code");
    expect(await stranger.storage("marrowbeckfern.runtimeConfig")).toBeNull();
    expect(await stranger.storage("marrowbeckfern.registration")).toBeNull();
    await stranger.context.close();
  });

  it("pairs at 127.0.0.2 with the code the host shows while sharing", async () => {
    const { pairingCode } = host.status();
    expect(pairingCode).toMatch(/^[2-9A-HJ-NP-Z]{8}$/);
    workstation = await openComputer(browser, { remote });
    const { page } = workstation;
    await pairWith(page, `127.0.0.2:${host.port}`, pairingCode!.toLowerCase());
    await waitForWorkspace(page);

    expect(await workstation.storage("marrowbeckfern.runtimeConfig")).toEqual({
      mode: "private",
      apiBaseUrl: `http://127.0.0.2:${host.port}/`,
      lanSharing: false,
    });
    const profile = (await workstation.storage("marrowbeckfern.registration")) as Record<string, unknown>;
    expect(profile).toMatchObject({
      deploymentMode: "private",
      companyName: "Harbour Office",
      safetyPasswordRequired: true,
      safetyPasswordVerifier: null,
    });
    expect(profile.deviceId).not.toBe(hostMachineId);
    expect(await validate(host, profile.deviceId as string)).toMatchObject({ deviceId: profile.deviceId, status: "active" });
  });

  it("shows the host as unavailable while it is off, and comes back by itself within the retry", async () => {
    const { page } = workstation;
    await host.stop();
    await page.reload();
    await page.getByRole("heading", { name: "Private host unavailable" }).waitFor();
    expect(await page.getByText(`http://127.0.0.2:${host.port}/`).count()).toBe(1);
    await snapshot(page, "host-unavailable");

    await host.start(true);
    const restarted = Date.now();
    await page.getByRole("heading", { name: "Private host unavailable" }).waitFor({ state: "detached" });
    expect(Date.now() - restarted).toBeLessThan(7_500);
    await waitForWorkspace(page);
    const names = (await workstation.events()).map((event) => event.name);
    expect(names).toContain("marrowbeckfern:private-host-unavailable");
    expect(names.at(-1)).toBe("marrowbeckfern:private-host-available");
  });

  it("is signed out when the host at its address no longer knows it", async () => {
    const { page } = workstation;
    await host.stop();
    // Another Private host, set up afresh at the same address, has never paired it.
    host = await newHost(host.port);
    await host.start(true);
    await activate(host, { deploymentMode: "private", deviceId: "mac-another-host" });

    await page.reload();
    await page.getByRole("heading", { name: "Set up TOLVANE" }).waitFor();
    await expect
      .poll(() => page.getByRole("note").textContent())
      .toBe("This workstation is not paired with the Private host. Please sign in again.");
    await snapshot(page, "signed-out");
    expect(await workstation.storage("marrowbeckfern.registration")).toBeNull();
    expect(await workstation.storage("marrowbeckfern.runtimeConfig")).toBeNull();
    await workstation.context.close();
  });
});

describe("a cloud workspace", () => {
  it("is set up against the remote service and validated there with this device", async () => {
    const cloud = await openComputer(browser, { remote });
    const { page } = cloud;
    await page.getByRole("radio", { name: /Cloud/ }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await waitForWorkspace(page);
    const profile = (await cloud.storage("marrowbeckfern.registration")) as Record<string, unknown>;
    expect(profile).toMatchObject({ deploymentMode: "cloud", companyName: "Cloud Office LLC" });
    expect(remote.requestsTo("/api/app/validate").at(-1)!.deviceId).toBe(profile.deviceId);
    expect(await cloud.storage("marrowbeckfern.runtimeConfig")).toMatchObject({ mode: "cloud", lanSharing: false });

    // An unreachable service at the next start leaves the workspace open on its stored
    // profile: no unavailable screen, no retries, no host events.
    remote.inject({ path: "/api/app/validate", drop: true, times: 1 });
    await page.reload();
    await waitForWorkspace(page);
    expect(await page.getByRole("heading", { name: "Private host unavailable" }).count()).toBe(0);
    expect(await cloud.events()).toEqual([]);
    expect(await cloud.storage("marrowbeckfern.registration")).toEqual(profile);
    await cloud.context.close();
  });
});
