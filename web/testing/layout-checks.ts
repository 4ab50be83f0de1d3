// Layout checks shared by the browser tests that render pages with the real style sheet:
// boxes, overlaps, what counts as a visible mark, and screenshots for a person to look at.
import { expect } from "vitest";
import { page } from "vitest/browser";

export const settle = (ms = 300) => new Promise((resolve) => setTimeout(resolve, ms));

export const box = (element: Element) => element.getBoundingClientRect();

// Half a pixel of touching is rounding, not overlap.
export const overlaps = (a: DOMRect, b: DOMRect) =>
  a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

export const hasOwnText = (element: Element) =>
  Array.from(element.childNodes).some((node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim());

// Elements below `root` that hold text themselves, leaving out those inside `outside`,
// whose own box already counts.
export const textHolders = (root: HTMLElement, outside: string) =>
  Array.from(root.querySelectorAll<HTMLElement>("*")).filter((element) => hasOwnText(element) && !element.closest(outside));

export const isShown = (element: Element) => {
  const rect = box(element);
  return rect.width > 1 && rect.height > 1 && element.checkVisibility({ opacityProperty: true, visibilityProperty: true });
};

const describeMark = (element: Element) => element.textContent || element.outerHTML.slice(0, 80);

export interface LayoutCheckOptions {
  // The marks under a root that must keep apart and inside it.
  marks: (root: HTMLElement) => HTMLElement[];
  // Fewer marks than this means the page did not render what the test expects.
  atLeast: number;
  // Pairs that overlap on purpose.
  mayOverlap?: (a: Element, b: Element) => boolean;
  // How far a mark may start left of the column.
  leftSlack?: number;
}

export function layoutChecks({ marks, atLeast, mayOverlap = () => false, leftSlack = 0.5 }: LayoutCheckOptions) {
  // No two marks overlap, except where one holds the other. Waits until the page has
  // drawn its marks.
  async function expectNothingOverlaps(root: HTMLElement) {
    await expect.poll(() => marks(root).length).toBeGreaterThan(atLeast);
    const found = marks(root);
    for (const [i, a] of found.entries()) {
      for (const b of found.slice(i + 1)) {
        if (a.contains(b) || b.contains(a) || mayOverlap(a, b)) continue;
        if (overlaps(box(a), box(b))) throw new Error(`"${describeMark(a)}" overlaps "${describeMark(b)}"`);
      }
    }
  }

  // The column does not scroll sideways and every mark stays between its edges.
  function expectInsideColumn(root: HTMLElement) {
    const column = box(root);
    expect(root.scrollWidth).toBeLessThanOrEqual(root.clientWidth);
    for (const element of marks(root)) {
      const rect = box(element);
      expect(rect.left).toBeGreaterThanOrEqual(column.left - leftSlack);
      expect(rect.right).toBeLessThanOrEqual(column.right + 0.5);
    }
  }

  return { expectNothingOverlaps, expectInsideColumn };
}

// Fonts, pictures and entry animations done.
export async function ready() {
  await document.fonts.ready;
  await expect.poll(() => Array.from(document.images).every((image) => image.complete && image.naturalWidth > 0)).toBe(true);
  await settle();
}

export const pageRoot = () => document.querySelector<HTMLElement>('[data-slot="app-main"] main')!;

// `folder` is relative to the test file, as the screenshot path is.
export const screenshotsIn = (folder: string) => async (name: string) => {
  await page.screenshot({ path: `${folder}/${name}.png` });
};
