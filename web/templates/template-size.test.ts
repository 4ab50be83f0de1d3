import { describe, expect, it } from "vitest";
import {
  sortTemplates,
  templateCardLayout,
  templateSize,
  templateSizeLabel,
  templateSizeText,
} from "./template-size.ts";

type Sizes = { chequeWidthMm?: unknown; chequeHeightMm?: unknown; imageWidth?: unknown; imageHeight?: unknown };
const sized = (id: string, sizes: Sizes, sortOrder?: number | null) =>
  ({ id, imageUrl: `/assets/${id}.png`, imageWidth: 0, imageHeight: 0, ...sizes, sortOrder }) as {
    id: string;
    imageUrl: string;
    imageWidth: number;
    imageHeight: number;
    chequeWidthMm?: number;
    chequeHeightMm?: number;
    sortOrder?: number | null;
  };
const ids = (list: { id: string }[]) => list.map((each) => each.id);

describe("templateSize", () => {
  it.each([
    ["the printed size", { chequeWidthMm: 150, chequeHeightMm: 70, imageWidth: 560, imageHeight: 261 }, [150, 70]],
    ["image pixels for a zero size", { chequeWidthMm: 0, chequeHeightMm: 0, imageWidth: 560, imageHeight: 261 }, [560, 261]],
    ["each side on its own", { chequeWidthMm: 150, imageWidth: 560, imageHeight: 261 }, [150, 261]],
    ["560 × 238 for values that are not numbers", { chequeWidthMm: "150", imageWidth: null, imageHeight: Number.NaN }, [560, 238]],
    ["560 × 238 for a record without sizes", {}, [560, 238]],
  ])("uses %s", (_, sizes, [width, height]) => {
    expect(templateSize(sized("t", sizes))).toEqual({ width, height });
  });

  it("uses the image's natural size when the record has none, and only then", () => {
    const natural = { width: 900, height: 400 };
    expect(templateSize(sized("t", {}), natural)).toEqual(natural);
    expect(templateSize(sized("t", { imageWidth: 560, imageHeight: 261 }), natural)).toEqual({ width: 560, height: 261 });
  });
});

describe("size labels", () => {
  it.each([
    [150, 70, "150 × 70 mm", "150.0 × 70.0 mm"],
    [148.24, 63.04, "148.2 × 63 mm", "148.2 × 63.0 mm"],
    [148.25, 62.96, "148.3 × 63 mm", "148.3 × 63.0 mm"],
    [0, undefined, "0 × 0 mm", "0.0 × 0.0 mm"],
  ])("write %s by %s millimetres as %s and %s", (width, height, short, fixed) => {
    const template = sized("t", { chequeWidthMm: width, chequeHeightMm: height, imageWidth: 560, imageHeight: 261 });
    expect(templateSizeLabel(template)).toBe(short);
    expect(templateSizeText(template)).toBe(fixed);
  });
});

describe("templateCardLayout", () => {
  it("gives a lone wide template the full 360 pixels and a lone tall one 220 pixels of height", () => {
    const wide = sized("wide", { chequeWidthMm: 200, chequeHeightMm: 80 });
    expect(templateCardLayout(wide, [wide])).toEqual({ aspectRatio: 2.5, widthPx: 360 });
    const tall = sized("tall", { chequeWidthMm: 150, chequeHeightMm: 100 });
    const layout = templateCardLayout(tall, [tall]);
    expect(layout.widthPx).toBe(330);
    expect(layout.widthPx / layout.aspectRatio).toBeCloseTo(220, 5);
  });

  it("draws every card of a list at the scale of its widest and tallest template", () => {
    const list = [
      sized("a", { chequeWidthMm: 180, chequeHeightMm: 60 }),
      sized("b", { chequeWidthMm: 90, chequeHeightMm: 110 }),
      sized("c", { imageWidth: 45, imageHeight: 20 }),
    ];
    const scale = Math.min(360 / 180, 220 / 110);
    expect(list.map((each) => templateCardLayout(each, list).widthPx)).toEqual([360, 180, 90]);
    expect(templateCardLayout(list[1], list).aspectRatio * 110 * scale).toBeCloseTo(180, 5);
  });

  it("draws a template without any size as a 560 × 238 card, or at its image's natural size once known", () => {
    const empty = sized("none", {});
    expect(templateCardLayout(empty, [empty])).toEqual({ aspectRatio: 560 / 238, widthPx: 360 });
    const naturals = new Map([["/assets/none.png", { width: 300, height: 300 }]]);
    expect(templateCardLayout(empty, [empty], naturals)).toEqual({ aspectRatio: 1, widthPx: 220 });
  });
});

describe("sortTemplates", () => {
  const list = [
    sized("square-100", { chequeWidthMm: 100, chequeHeightMm: 100 }, 3),
    sized("wide-200", { chequeWidthMm: 200, chequeHeightMm: 50 }, 1),
    sized("tall-50", { chequeWidthMm: 50, chequeHeightMm: 200 }, null),
    sized("small", { imageWidth: 20, imageHeight: 10 }, 2),
    sized("own", { chequeWidthMm: 150, chequeHeightMm: 70 }),
  ];

  it("orders by catalog order, templates without one after it in the answer's order", () => {
    expect(ids(sortTemplates(list, "default"))).toEqual(["wide-200", "small", "square-100", "tall-50", "own"]);
  });

  it("orders equal areas by width, then height, both ways", () => {
    expect(ids(sortTemplates(list, "small-to-large"))).toEqual(["small", "tall-50", "square-100", "wide-200", "own"]);
    expect(ids(sortTemplates(list, "large-to-small"))).toEqual(["own", "wide-200", "square-100", "tall-50", "small"]);
  });

  it("keeps the answer's order for full ties and returns a copy", () => {
    const twins = [sized("first", { chequeWidthMm: 150, chequeHeightMm: 70 }), sized("second", { chequeWidthMm: 150, chequeHeightMm: 70 })];
    expect(ids(sortTemplates(twins, "large-to-small"))).toEqual(["first", "second"]);
    expect(sortTemplates(twins, "default")).not.toBe(twins);
  });
});
