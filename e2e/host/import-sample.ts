// An import dialog's sample, downloaded through the page, checked byte for byte and
// imported back through the same dialog.
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { expect } from "vitest";

export async function importSample(page: Page, title: string, inputId: string, fileName: string, text: string, count: string) {
  const dialog = page.getByRole("dialog", { name: title });
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    dialog.getByRole("button", { name: "Download Sample Template" }).click(),
  ]);
  expect(download.suggestedFilename()).toBe(fileName);
  const sample = await readFile((await download.path())!);
  expect(sample.toString("utf8")).toBe(text);
  // Under the desktop shell's stand-in the page waits to hear how the save ended, as the
  // real shell tells it; a plain browser page has no listener for it.
  await page.evaluate(
    (url) => window.dispatchEvent(new CustomEvent("marrowbeckfern:download-ended", { detail: { url, status: "saved" } })),
    download.url(),
  );
  await dialog.getByText("File downloaded.").waitFor();

  await dialog.locator(`#${inputId}`).setInputFiles({ name: fileName, mimeType: "text/csv", buffer: sample });
  await dialog.getByText(count).waitFor();
  await dialog.getByRole("button", { name: "Import", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
}
