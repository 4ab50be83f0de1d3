// The printed picture of a cheque back: the text alone, where the box puts it, on a
// transparent stage of the screen stage's size. The frame, the dashed box, its fill, the
// handles and the placeholder are for the screen and never reach paper.
import Konva from "konva";
import { backsideFontFamily, type BacksideBoxLayout } from "./cheque-back-model.ts";

export const backsideTextColour = "#475569";

/** Konva text settings shared by the screen stage and the printed picture. */
export function backsideTextAttrs(layout: BacksideBoxLayout) {
  return {
    x: layout.sidePadding,
    y: 0,
    width: Math.max(layout.width - 2 * layout.sidePadding, 0),
    height: layout.height,
    fontFamily: backsideFontFamily,
    fontStyle: "bold",
    fontSize: layout.fontSizePx,
    fill: backsideTextColour,
    align: "left",
    verticalAlign: "middle",
    wrap: "word",
  } as const;
}

/** The height, in stage pixels, the text needs in the box: all its wrapped lines. */
export function backsideTextHeight(layout: BacksideBoxLayout, text: string): number {
  const measured = new Konva.Text({ ...backsideTextAttrs(layout), height: undefined, text });
  try {
    return measured.height();
  } finally {
    measured.destroy();
  }
}

/** Waits for the self-hosted face, so the canvas never draws the text in a stand-in font. */
export async function loadBacksideFont(fontSizePx: number): Promise<void> {
  if (typeof document === "undefined" || !document.fonts) return;
  await document.fonts.load(`700 ${Math.round(fontSizePx)}px "Inter Variable"`);
}

/** A PNG data URL of the text alone, or null when there is no text to print. */
export async function renderBacksidePicture(
  layout: BacksideBoxLayout,
  stageWidth: number,
  stageHeight: number,
  pixelRatio: number,
): Promise<string | null> {
  if (layout.printText === "" || !(stageWidth > 0) || !(stageHeight > 0)) return null;
  await loadBacksideFont(layout.fontSizePx);
  const stage = new Konva.Stage({ container: document.createElement("div"), width: stageWidth, height: stageHeight });
  try {
    const layer = new Konva.Layer();
    stage.add(layer);
    const group = new Konva.Group({ x: layout.x, y: layout.y });
    group.add(new Konva.Text({ ...backsideTextAttrs(layout), text: layout.printText }));
    layer.add(group);
    return stage.toDataURL({ pixelRatio, mimeType: "image/png" });
  } finally {
    stage.destroy();
  }
}
