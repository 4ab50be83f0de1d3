// A first run in the real window, the way an office starts: set up as the Private host,
// the catalog copied from the remote service (a loopback stand-in), its banks and sized
// templates shown, a template opened. The window runs under LANG=C.UTF-8, where the
// engine's default collation tells letter case apart and its default dates are US order.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startRemoteServiceDouble, type RemoteServiceDouble } from "../host/remote-service-double.ts";
import { click, find, launchApp, makeUserFolders, typeInto, waitFor, type RunningApp, type Session } from "./webdriver.ts";

const text = (session: Session, selector: string) =>
  session.execute<string>("return document.querySelector(arguments[0])?.textContent ?? null;", selector);

async function waitForText(session: Session, selector: string, wanted: string | RegExp) {
  await waitFor(
    async () => {
      const shown = await text(session, selector);
      return shown !== null && (typeof wanted === "string" ? shown.includes(wanted) : wanted.test(shown)) ? shown : undefined;
    },
    60_000,
    `${selector} showing ${wanted}`,
  );
}

describe("a first run with the remote service's catalog, under LANG=C.UTF-8", () => {
  const folders = makeUserFolders();
  let remote: RemoteServiceDouble;
  let app: RunningApp;

  beforeAll(async () => {
    remote = await startRemoteServiceDouble();
    app = await launchApp({ ...folders.env, LANG: "C.UTF-8", LC_ALL: "C.UTF-8", TOLVANE_TEST_REMOTE_SERVICE_URL: remote.url });
  });
  afterAll(async () => {
    await app?.stop();
    await remote?.close();
    folders.remove();
  });

  it("sets up the host, copies the catalog and opens a template at its size", async () => {
    const { session } = app;
    await typeInto(session, "#workspace-company-name", "Harbour Office");
    await click(session, "xpath", '//button[normalize-space()="Continue"]');
    await waitForText(session, "body", "Offline banks and cheque templates are ready.");
    expect(remote.requestsTo("/api/app/private-bootstrap").length).toBeGreaterThan(0);

    // The office starts on Print Cheques: the catalog's banks, then a bank's templates.
    await click(session, "css selector", 'ul[aria-label="Banks"] button[aria-label="Harbour Bank"]');
    await find(session, "css selector", 'button[aria-label="Harbour standard"]');
    const card = await session.execute<{ width: number; height: number; label: string; src: string; natural: number }>(
      `const card = document.querySelector('[data-slot="template-card"]');
       const image = card.querySelector("img");
       const box = card.getBoundingClientRect();
       return { width: box.width, height: box.height, label: card.textContent, src: image.src, natural: image.naturalWidth };`,
    );
    expect(card.width).toBeGreaterThan(200);
    expect(card.label).toContain("178 × 81 mm");
    // Served by this computer's host, not the remote service.
    expect(card.src.startsWith(`${app.hostUrl}/assets/`)).toBe(true);
    await waitFor(
      async () => ((await session.execute<number>(`return document.querySelector('[data-slot="template-card"] img').naturalWidth;`)) === 560 ? true : undefined),
      60_000,
      "the template picture",
    );

    await click(session, "css selector", 'button[aria-label="View Harbour standard full screen"]');
    await waitForText(session, '[role="dialog"]', "Cheque size: 178 × 81 mm");
    await click(session, "css selector", '[role="dialog"] button[aria-label="Close"]');
    await waitFor(
      async () => ((await session.execute<boolean>('return !document.querySelector("[role=dialog], [data-slot=dialog-overlay]");')) ? true : undefined),
      60_000,
      "the dialog to close",
    );
  });

  it("refuses a payee whose name differs only in letter case, and shows dates in the app's format", async () => {
    const { session } = app;
    await click(session, "xpath", '//*[@data-slot="sidebar-desktop"]//a[normalize-space()="Payees Directory"]');
    await typeInto(session, "#payee-name", "Acme Trading");
    await click(session, "xpath", '//button[normalize-space()="Save payee"]');
    await waitForText(session, '[data-slot="payees-directory"]', /Added \d{2}\/\d{2}\/\d{4}/);
    const today = new Date();
    const appDate = `${String(today.getDate()).padStart(2, "0")}/${String(today.getMonth() + 1).padStart(2, "0")}/${today.getFullYear()}`;
    expect(await text(session, '[data-slot="payees-directory"]')).toContain(`Added ${appDate}`);

    await typeInto(session, "#payee-name", "ACME TRADING");
    await waitForText(session, '[data-slot="payee-add"]', "This payee already exists in your saved list.");
    const saveDisabled = await session.execute<boolean>(
      `return [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Save payee").disabled;`,
    );
    expect(saveDisabled).toBe(true);
  });
});
