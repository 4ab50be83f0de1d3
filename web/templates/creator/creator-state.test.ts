import { describe, expect, it } from "vitest";
import type { ChequeTemplate } from "../../app/common/records.ts";
import { bankChoices, initialCreatorState, resolvePreviewValues, takePreview, templateSaveBody } from "./creator-state.ts";
import type { ProcessedImage } from "./processed-image.ts";

const stored: ChequeTemplate = {
  id: "t-1",
  name: "Business",
  bankId: "b-1",
  currency: "USD",
  decimalPlaces: 3,
  imageUrl: "http://127.0.0.1:3584/assets/straight.png",
  imageWidth: 560,
  imageHeight: 250,
  chequeWidthMm: 175.5,
  chequeHeightMm: 80,
  fontSize: 16,
  fields: [],
  imageKey: "straight.png",
  originalImageUrl: "http://127.0.0.1:3584/assets/photo.jpg",
  originalImageKey: "photo.jpg",
  originalImageWidth: 1200,
  originalImageHeight: 800,
  originalImageDpiX: 300,
  originalImageDpiY: 300,
};

const preview = (changes: Partial<ProcessedImage> = {}): ProcessedImage => ({
  url: "blob:tolvane://localhost/straight-2",
  file: new File(["x"], "processed-cheque-preview.png"),
  width: 560,
  height: 240,
  originalUrl: "blob:tolvane://localhost/photo-2",
  originalFile: new File(["y"], "photo.png"),
  originalWidth: 1200,
  originalHeight: 800,
  originalDpiX: null,
  originalDpiY: null,
  proposedSize: { chequeWidthMm: 150, chequeHeightMm: 64.29 },
  layoutChanged: true,
  ...changes,
});

describe("taking a straightened image", () => {
  it("creating: the first one proposes the size, a typed size survives republishing, a new proposal replaces it", () => {
    let state = initialCreatorState("create", "b-1");
    expect(state.geometry).toEqual({ chequeWidthMm: 148.17, chequeHeightMm: 62.97 });
    state = takePreview(state, preview(), "create");
    expect(state.geometry).toEqual({ chequeWidthMm: 150, chequeHeightMm: 64.29 });
    state = { ...state, geometry: { chequeWidthMm: 152.4, chequeHeightMm: 69.85 } };
    state = takePreview(state, preview({ url: "blob:tolvane://localhost/straight-3" }), "create");
    expect(state.geometry).toEqual({ chequeWidthMm: 152.4, chequeHeightMm: 69.85 });
    state = takePreview(state, preview({ proposedSize: { chequeWidthMm: 80, chequeHeightMm: 150 } }), "create");
    expect(state.geometry).toEqual({ chequeWidthMm: 80, chequeHeightMm: 150 });
  });

  it("creating: the photo as chosen becomes the source image, to be uploaded", () => {
    const state = takePreview(initialCreatorState("create", "b-1"), preview(), "create");
    expect(state.source).toMatchObject({ url: "blob:tolvane://localhost/photo-2", width: 1200, height: 800, dpiX: null });
    expect(state.source?.file?.name).toBe("photo.png");
    expect([state.imageKey, state.sourceKey]).toEqual([null, null]);
  });

  it("editing: starts from the stored template with its image keys", () => {
    const state = initialCreatorState("edit", "b-9", stored);
    expect(state).toMatchObject({ name: "Business", bankId: "b-1", currency: "USD", decimalPlaces: 3, fontSize: 16, imageKey: "straight.png", sourceKey: "photo.jpg" });
    expect(state.geometry).toEqual({ chequeWidthMm: 175.5, chequeHeightMm: 80 });
    expect(state.fields).toHaveLength(8);
    const withoutOriginal = initialCreatorState("edit", "b-1", { ...stored, originalImageUrl: null, originalImageKey: null });
    expect(withoutOriginal.source?.url).toBe(stored.imageUrl);
    expect(withoutOriginal.sourceKey).toBe("straight.png");
  });

  it("editing: a preview of the unchanged layout keeps the stored image, its key and the size", () => {
    const state = initialCreatorState("edit", "b-1", stored);
    const unchanged = preview({ layoutChanged: false, originalUrl: stored.originalImageUrl, originalFile: null });
    expect(takePreview(state, unchanged, "edit")).toBe(state);
  });

  it("editing: a moved corner replaces the straightened image but keeps the stored photo's key and, while step 1 is complete, the size", () => {
    const state = initialCreatorState("edit", "b-1", stored);
    const moved = takePreview(state, preview({ originalUrl: stored.originalImageUrl, originalFile: null, originalDpiX: 300, originalDpiY: 300 }), "edit");
    expect(moved.processed?.url).toBe("blob:tolvane://localhost/straight-2");
    expect(moved.imageKey).toBeNull();
    expect(moved.source).toMatchObject({ url: stored.originalImageUrl, file: null });
    expect(moved.sourceKey).toBe("photo.jpg");
    expect(moved.geometry).toEqual({ chequeWidthMm: 175.5, chequeHeightMm: 80 });
    const reopened = takePreview({ ...state, step1Complete: false }, preview(), "edit");
    expect(reopened.geometry).toEqual({ chequeWidthMm: 150, chequeHeightMm: 64.29 });
    expect(reopened.sourceKey).toBeNull();
  });
});

describe("what a save sends", () => {
  it("keeps stored keys and addresses when nothing was uploaded, and centres the cheque on A4", () => {
    const state = { ...initialCreatorState("edit", "b-1", stored), geometry: { chequeWidthMm: 148.17, chequeHeightMm: 62.97 } };
    const body = templateSaveBody(state, bankChoices([{ id: "b-1", name: "Gulf" }], "b-1"), null, null);
    expect(body).toMatchObject({
      bankLabel: "Gulf",
      imageUrl: stored.imageUrl,
      imageKey: "straight.png",
      originalImageUrl: stored.originalImageUrl,
      originalImageKey: "photo.jpg",
      offsetLeftMm: 30.92,
      offsetTopMm: 117.02,
      originalImageDpiX: 300,
    });
  });

  it("names the uploads when there are some, and sends an unknown bank as its id", () => {
    const state = takePreview(initialCreatorState("create", "b-gone"), preview(), "create");
    const choices = bankChoices([], "b-gone");
    expect(choices).toEqual([{ id: "b-gone", name: "b-gone", logoUrl: null }]);
    const body = templateSaveBody({ ...state, name: "New" }, choices, { url: "http://h/assets/a.png", key: "a.png" }, { url: "http://h/assets/b.png", key: "b.png" });
    expect(body).toMatchObject({ imageUrl: "http://h/assets/a.png", imageKey: "a.png", originalImageUrl: "http://h/assets/b.png", originalImageKey: "b.png" });
    expect(bankChoices([], "")).toEqual([]);
  });
});

describe("test preview values", () => {
  it("splits the amount in words over the visible lines and leaves the words out while the amount does not read", () => {
    const fields = initialCreatorState("create", "b-1").fields;
    const values = resolvePreviewValues({ payee: "Payee  Name", amount_numbers: "1,250.50" }, fields, 18, "AED", 2, 560);
    expect(values.payee).toBe("Payee Name");
    expect(`${values.amount_words_line_1} ${values.amount_words_line_2}`.trim()).toBe("One Thousand Two Hundred Fifty Dirhams and Fifty Fils Only");
    expect(resolvePreviewValues({ amount_numbers: "abc" }, fields, 18, "AED", 2, 560).amount_words_line_1).toBeUndefined();
  });
});
