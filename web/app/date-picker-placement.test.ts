import { describe, expect, it } from "vitest";
import { placePanel, provisionalPlace } from "./date-picker-placement.ts";

const view = { width: 1200, height: 800 };
const button = (top: number, right: number, height = 32) => ({ top, bottom: top + height, right });

describe("placing the date panel", () => {
  it.each([
    ["below, right edges aligned", button(100, 600), view, 400, { left: 296, top: 140 }],
    ["above when it does not fit below and there is more room above", button(700, 600), view, 400, { left: 296, top: 292 }],
    ["above, held 16 px from the top", button(380, 600), { width: 1200, height: 500 }, 420, { left: 296, top: 16 }],
    ["below, pulled up when neither side fits and there is more room below", button(200, 600), { width: 1200, height: 600 }, 500, { left: 296, top: 84 }],
    ["16 px inside the left edge", button(100, 200), view, 400, { left: 16, top: 140 }],
    ["16 px inside the right edge", button(100, 1190), view, 400, { left: 880, top: 140 }],
    ["the right-hand limit wins in a window narrower than the panel", button(100, 250), { width: 300, height: 800 }, 400, { left: -20, top: 140 }],
    ["420 px assumed before it is measured", button(300, 600), { width: 1200, height: 740 }, undefined, { left: 296, top: 304 }],
  ])("%s", (_case, anchor, size, height, expected) => {
    expect(placePanel(anchor, size, height)).toEqual(expected);
  });

  it("starts below the button before it has been drawn", () => {
    expect(provisionalPlace(button(100, 600))).toEqual({ left: 296, top: 140 });
    expect(provisionalPlace(button(100, 100))).toEqual({ left: 16, top: 140 });
  });
});
