import { describe, expect, it } from "vitest";
import { placePanel, provisionalPlace } from "./floating-panel-placement.ts";

const view = { width: 1200, height: 800 };

describe("placing a panel on the trigger's left edge", () => {
  const trigger = (top: number, left = 100, width = 300) => ({ top, bottom: top + 32, left, right: left + width, width });

  it.each([
    ["below the trigger when it fits", trigger(100), { width: 300, height: 200 }, { top: 140, left: 100 }],
    ["moved up to keep 16 px above the window's bottom", trigger(300), { width: 300, height: 460 }, { top: 324, left: 100 }],
    ["above the trigger when it does not fit below and there is more room above", trigger(700), { width: 300, height: 320 }, { top: 372, left: 100 }],
    ["at least 16 px below the window's top when opening upward", trigger(500), { width: 300, height: 700 }, { top: 16, left: 100 }],
    ["at least 16 px from the left edge", trigger(100, 4), { width: 300, height: 200 }, { top: 140, left: 16 }],
    ["at least 16 px from the right edge", trigger(100, 1000), { width: 300, height: 200 }, { top: 140, left: 884 }],
    ["with 320 px and the trigger's width before it has been laid out", trigger(500, 1000, 250), { width: 0, height: 0 }, { top: 172, left: 934 }],
  ])("%s", (_, box, panel, expected) => {
    expect(placePanel(box, panel, view)).toEqual(expected);
  });
});

describe("placing a panel on the trigger's right edge", () => {
  const button = (top: number, right: number, height = 32) => ({ top, bottom: top + height, right, left: right - 40, width: 40 });
  const panel = (height = 0) => ({ width: 304, height });
  const end = { align: "end", unmeasuredHeight: 420 } as const;

  it.each([
    ["below, right edges aligned", button(100, 600), view, 400, { left: 296, top: 140 }],
    ["above when it does not fit below and there is more room above", button(700, 600), view, 400, { left: 296, top: 292 }],
    ["above, held 16 px from the top", button(380, 600), { width: 1200, height: 500 }, 420, { left: 296, top: 16 }],
    ["below, pulled up when neither side fits and there is more room below", button(200, 600), { width: 1200, height: 600 }, 500, { left: 296, top: 84 }],
    ["16 px inside the left edge", button(100, 200), view, 400, { left: 16, top: 140 }],
    ["16 px inside the right edge", button(100, 1190), view, 400, { left: 880, top: 140 }],
    ["the right-hand limit wins in a window narrower than the panel", button(100, 250), { width: 300, height: 800 }, 400, { left: -20, top: 140 }],
    ["the assumed height before it is measured", button(300, 600), { width: 1200, height: 740 }, 0, { left: 296, top: 304 }],
  ])("%s", (_case, anchor, size, height, expected) => {
    expect(placePanel(anchor, panel(height), size, end)).toEqual(expected);
  });

  it("starts below the button before it has been drawn", () => {
    expect(provisionalPlace(button(100, 600), 304, "end")).toEqual({ left: 296, top: 140 });
    expect(provisionalPlace(button(100, 100), 304, "end")).toEqual({ left: 16, top: 140 });
  });
});
