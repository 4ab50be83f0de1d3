// The template creator in Chromium, from a synthetic photo: a white page holding a
// green cheque-shaped quadrilateral with a red mark near its top-left corner. The test
// drags the four handles onto the quad's known corners, places a box, saves, and
// decodes the uploaded straightened PNG.
import "../../index.css";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import Konva from "konva";
import { screenshotsIn, settle } from "../../testing/layout-checks.ts";
import { templateFieldKeys, type Bank, type TemplateField } from "../../app/common/records.ts";
import { TemplatesAndBanksPage } from "../templates-and-banks-page.tsx";
import { installRecordsHost, signIn, type FakeRecordsHost } from "../testing/fake-records-host.ts";
import { dragOnStage } from "../testing/stage-drag.ts";
import { pxToMmAtDpi } from "./print-geometry.ts";
import { corners, green, photoSize, red, syntheticPhoto } from "../testing/synthetic-photo.ts";

const shoot = screenshotsIn("../../test-results/templates");
const banks: Bank[] = [{ id: "b-1", name: "Gulf Trade Bank", source: "user", isUserBank: true, customTemplateCount: 0 }];
let host: FakeRecordsHost;

beforeEach(async () => {
  await page.viewport(1400, 1000);
  signIn();
  host = installRecordsHost({ banks, templates: { "b-1": [] } });
  render(
    <QueryClientProvider client={new QueryClient()}>
      <TemplatesAndBanksPage />
    </QueryClientProvider>,
  );
  await userEvent.click(await screen.findByRole("button", { name: "Add cheque template" }));
  await userEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: /Gulf Trade Bank/ }));
  await screen.findByText("Upload your cheque image");
});
afterEach(() => cleanup());

const fileInput = () => document.querySelector<HTMLInputElement>('[data-slot="cheque-image-input"]')!;
const straighteningStage = () => Konva.stages.find((stage) => stage.findOne(".corner-tl"))!;
const imageNode = () => straighteningStage().findOne("Image") as Konva.Image;
const uploads = () => host.calls.filter((call) => call.method === "POST" && call.url.pathname === "/api/app/uploads/image");
const storedUploads = () => uploads().filter((call) => call.form?.get("metadataOnly") !== "true");

async function choosePhoto(file: File) {
  await userEvent.upload(fileInput(), file);
  await waitFor(() => expect(straighteningStage()?.findOne("Image")).toBeTruthy());
}

// Stage coordinates of a point of the photo.
function onStage(point: { x: number; y: number }) {
  const image = imageNode();
  return { x: image.x() + (point.x * image.width()) / photoSize.width, y: image.y() + (point.y * image.height()) / photoSize.height };
}


function pixelAt(data: ImageData, x: number, y: number) {
  const at = (Math.round(y) * data.width + Math.round(x)) * 4;
  return [data.data[at]!, data.data[at + 1]!, data.data[at + 2]!];
}

const near = (actual: number[], expected: number[]) => actual.every((value, index) => Math.abs(value - expected[index]!) <= 12);

// A long flow of real drawing and encoding: a loaded machine needs more than the default time.
describe("the template creator", () => {
  it("straightens the photo onto its corners, places the boxes and saves the template", async () => {
    await choosePhoto(await syntheticPhoto());
    // The first straightened image (the whole photo) brings the geometry panel below.
    await screen.findByText("Print geometry");
    await settle();
    expect(screen.getByText("Size Original")).toBeTruthy();
    for (const corner of ["tl", "tr", "br", "bl"] as const) {
      const handle = straighteningStage().findOne(`.corner-${corner}`)!;
      dragOnStage(straighteningStage(), handle.position(), onStage(corners[corner]));
    }
    expect(screen.getByText("Size Modified")).toBeTruthy();
    // The proposed size follows the quad at 96 dots per inch (the host measures nothing).
    const meanWidth = (Math.hypot(800, 50) + Math.hypot(800, 50)) / 2;
    const meanHeight = (Math.hypot(20, 450) + Math.hypot(20, 450)) / 2;
    await waitFor(() => expect(Number((screen.getByLabelText("Cheque width (mm)") as HTMLInputElement).value)).toBeCloseTo(pxToMmAtDpi(meanWidth), 0));
    expect(Number((screen.getByLabelText("Cheque height (mm)") as HTMLInputElement).value)).toBeCloseTo(pxToMmAtDpi(meanHeight), 0);
    await shoot("creator-step-1");
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));

    // Step 2: the memo box dragged 60 pixels right.
    await screen.findByText("Cheque layout prepared");
    const placement = await waitFor(() => Konva.stages.find((stage) => stage.findOne(".box-memo"))!);
    await settle();
    const memo = placement.findOne(".box-memo")!;
    const grab = { x: memo.x() + 30, y: memo.y() + 10 };
    dragOnStage(placement, grab, { x: grab.x + 60, y: grab.y });
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));

    await userEvent.type(await screen.findByLabelText("Template name"), "Gulf business leaf");
    await shoot("creator-step-3");
    await userEvent.click(screen.getByRole("button", { name: "Save template" }));
    await screen.findByRole("button", { name: "Add template" });

    // Two images were stored: the straightened one first, then the photo as chosen.
    const [processedCall, originalCall] = storedUploads();
    const processed = processedCall!.form!.get("file") as File;
    expect(processed.name).toBe("processed-cheque-preview.png");
    expect((originalCall!.form!.get("file") as File).name).toBe("photo.png");
    const bitmap = await createImageBitmap(processed);
    expect(bitmap.width).toBe(560);
    expect(bitmap.height).toBe(Math.round((560 * meanHeight) / meanWidth));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d")!;
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const { width, height } = bitmap;
    for (const [u, v] of [[0.5, 0.5], [0.05, 0.9], [0.95, 0.1], [0.95, 0.9], [0.3, 0.7]]) {
      expect(near(pixelAt(data, u! * width, v! * height), green), `green at ${u}, ${v}`).toBe(true);
    }
    // The red mark sits at (60..140, 50..110) of the cheque's own 800 × 450 pixels.
    expect(near(pixelAt(data, (100 / 800) * width, (80 / 450) * height), red)).toBe(true);

    const saved = host.calls.find((call) => call.method === "POST" && call.url.pathname === "/api/app/cheque-templates")!.json as Record<string, unknown>;
    expect(Object.keys(saved)).toEqual([
      "name", "bankId", "bankLabel", "currency", "decimalPlaces", "imageUrl", "imageWidth", "imageHeight", "chequeWidthMm", "chequeHeightMm",
      "pageWidthMm", "pageHeightMm", "offsetLeftMm", "offsetTopMm", "fontSize", "fields", "imageKey", "originalImageUrl", "originalImageKey",
      "originalImageWidth", "originalImageHeight", "originalImageDpiX", "originalImageDpiY",
    ]);
    expect(saved).toMatchObject({
      name: "Gulf business leaf",
      bankId: "b-1",
      bankLabel: "Gulf Trade Bank",
      imageKey: "logo-2.png",
      originalImageKey: "logo-3.png",
      imageWidth: 560,
      originalImageWidth: 1200,
      originalImageHeight: 800,
      pageWidthMm: 210,
      pageHeightMm: 297,
    });
    const fields = saved.fields as TemplateField[];
    expect(fields.map((field) => field.key)).toEqual([...templateFieldKeys]);
    expect(fields.find((field) => field.key === "memo")!.x).toBeGreaterThan(0.1 + 50 / 1000);
    // This cheque is wider than A4: it starts at the page's left edge.
    expect(saved.chequeWidthMm as number).toBeGreaterThan(210);
    expect(saved.offsetLeftMm).toBe(0);
    expect(saved.offsetTopMm).toBeCloseTo((297 - (saved.chequeHeightMm as number)) / 2, 2);
  });

  it("refuses a file over 4 MB with a message and accepts one of exactly 4 MB", async () => {
    const bytes = (size: number) => new File([new Uint8Array(size)], "big.png", { type: "image/png" });
    await userEvent.upload(fileInput(), bytes(4 * 1024 * 1024 + 1));
    expect(await screen.findByText("Image is too large for the template editor. Choose a file up to 4 MB.")).toBeTruthy();
    expect(uploads()).toHaveLength(0);
    await userEvent.upload(fileInput(), bytes(4 * 1024 * 1024));
    await waitFor(() => expect(uploads()).toHaveLength(1));
    expect(uploads()[0]!.form!.get("metadataOnly")).toBe("true");
    // Not an image: dropped without a message, back at the prompt.
    await screen.findByText("Upload your cheque image");
    expect(screen.queryByText(/Image is too large/)).toBeNull();
  });

  it("turns the image twice to upside down at the same size, and Reset restores it with the full quad", async () => {
    await choosePhoto(await syntheticPhoto());
    await userEvent.click(screen.getByRole("button", { name: "Rotate right" }));
    await userEvent.click(screen.getByRole("button", { name: "Rotate right" }));
    await settle();
    const turned = imageNode().image() as HTMLCanvasElement;
    expect([turned.width, turned.height]).toEqual([photoSize.width, photoSize.height]);
    const turnedPixels = turned.getContext("2d")!.getImageData(0, 0, turned.width, turned.height);
    // The red mark near the top-left is now near the bottom-right.
    expect(near(pixelAt(turnedPixels, photoSize.width - 280, photoSize.height - 230), red)).toBe(true);
    expect(screen.getByText("Size Modified")).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Reset" }));
    await settle();
    expect(imageNode().image()).toBeInstanceOf(HTMLImageElement);
    expect(screen.getByText("Size Original")).toBeTruthy();
    const image = imageNode();
    expect(straighteningStage().findOne(".corner-tl")!.position()).toEqual({ x: image.x(), y: image.y() });
    expect(straighteningStage().findOne(".corner-br")!.position()).toEqual({ x: image.x() + image.width(), y: image.y() + image.height() });
  });
});
