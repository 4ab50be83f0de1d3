import "../../index.css";
import { afterEach, describe, expect, it } from "vitest";
import { page, userEvent } from "vitest/browser";
import { cleanup, render, screen } from "@testing-library/react";
import { useState, type CSSProperties } from "react";
import { DatePicker } from "./date-picker.tsx";
import { DateRangePicker } from "./date-range-picker.tsx";
import { box, overlaps, settle } from "../../testing/layout-checks.ts";

// Screenshots for a person to look at (web/test-results/date-pickers, git-ignored); they are not compared.
const shots = "../test-results/date-pickers";

afterEach(() => cleanup());

function expectInsideWindow(rect: DOMRect) {
  expect(rect.left).toBeGreaterThanOrEqual(0);
  expect(rect.top).toBeGreaterThanOrEqual(0);
  expect(rect.right).toBeLessThanOrEqual(window.innerWidth);
  expect(rect.bottom).toBeLessThanOrEqual(window.innerHeight);
}

const inside = (inner: DOMRect, outer: DOMRect) =>
  inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;

// Every button and caption inside the panel stands clear of the others and inside the panel,
// and its text is at least 12 px; the entry field's own button sits wholly inside the field.
function expectClearLayout(panel: Element, labels: Element[]) {
  const field = panel.querySelector("input");
  const save = panel.querySelector('[aria-label="Save date"]');
  if (field && save) expect(inside(box(save), box(field))).toBe(true);
  const parts = [...Array.from(panel.querySelectorAll("button, input")), ...labels].filter((part) => part !== save);
  const panelBox = box(panel);
  parts.forEach((part, index) => {
    const rect = box(part);
    expect(rect.width).toBeGreaterThan(0);
    expect(rect.left).toBeGreaterThanOrEqual(panelBox.left);
    expect(rect.right).toBeLessThanOrEqual(panelBox.right);
    expect(parseFloat(getComputedStyle(part).fontSize)).toBeGreaterThanOrEqual(12);
    for (const other of parts.slice(index + 1)) {
      if (part.contains(other) || other.contains(part)) continue;
      expect(overlaps(rect, box(other)), `${part.textContent} / ${other.textContent}`).toBe(false);
    }
  });
}

function SingleDate({ initial, style }: { initial: string; style?: CSSProperties }) {
  const [value, setValue] = useState(initial);
  return (
    <div style={{ position: "absolute", width: 240, ...style }}>
      <DatePicker value={value} onChange={setValue} />
    </div>
  );
}

function DateRange({ from, to }: { from: string; to: string }) {
  const [range, setRange] = useState({ from, to });
  return (
    <div className="p-6" style={{ width: 320 }}>
      <DateRangePicker fromValue={range.from} toValue={range.to} onChange={setRange} />
    </div>
  );
}

const datePanel = () => document.getElementById("preview-date-picker-popover")!;

async function openDatePicker() {
  await userEvent.click(screen.getByRole("button", { name: /\d{2}\/\d{2}\/\d{4}|Select date/ }));
  await expect.poll(() => datePanel()?.style.visibility).toBe("");
  await document.fonts.ready;
  await settle();
}

describe("the date picker panel", () => {
  it.each([
    ["wide", 1200, 800],
    ["narrow", 700, 720],
  ])("opens %s below its button, right edges aligned, clear and readable", async (name, width, height) => {
    await page.viewport(width, height);
    render(<SingleDate initial="05/03/2025" style={{ top: 80, left: 420 }} />);
    await openDatePicker();
    const button = box(screen.getByRole("button", { name: "05/03/2025" }));
    const panel = box(datePanel());
    expectInsideWindow(panel);
    expect(panel.width).toBe(304);
    expect(panel.top).toBeCloseTo(button.bottom + 8, 0);
    expect(panel.right).toBeCloseTo(button.right, 0);
    const caption = screen.getByText("March 2025");
    expectClearLayout(datePanel(), [caption, ...screen.getAllByText(/^(Mo|Tu|We|Th|Fr|Sa|Su)$/)]);
    const day = screen.getByRole("button", { name: "5" });
    expect(day.dataset.variant).toBe("default");
    expect(box(day).height).toBe(36);
    await page.screenshot({ path: `${shots}/date-picker-${name}.png` });
  });

  it("opens above a button near the bottom and stays 16 px inside the right edge", async () => {
    await page.viewport(1024, 720);
    render(<SingleDate initial="" style={{ bottom: 24, right: 0 }} />);
    await openDatePicker();
    const button = box(screen.getByRole("button", { name: "Select date" }));
    const panel = box(datePanel());
    expect(panel.bottom).toBeCloseTo(button.top - 8, 0);
    expect(panel.right).toBeCloseTo(window.innerWidth - 16, 0);
    expectInsideWindow(panel);
    await page.screenshot({ path: `${shots}/date-picker-corner.png` });
  });

  it("follows its button when a region of the page scrolls", async () => {
    await page.viewport(1200, 800);
    render(
      <div data-testid="region" style={{ height: 400, overflow: "auto" }}>
        <div style={{ height: 1600, position: "relative" }}>
          <SingleDate initial="05/03/2025" style={{ top: 100, left: 400 }} />
        </div>
      </div>,
    );
    await openDatePicker();
    const before = box(datePanel()).top;
    screen.getByTestId("region").scrollTop = 60;
    await expect.poll(() => box(datePanel()).top).toBeCloseTo(before - 60, 0);
  });
});

describe("the date-range picker panel", () => {
  async function openRange(from: string, to: string) {
    render(<DateRange from={from} to={to} />);
    await userEvent.click(screen.getByRole("button", { name: /Mar 05, 2025/ }));
    await document.fonts.ready;
    await settle();
    return document.querySelector('[data-slot="popover-content"]')!;
  }
  const months = (content: Element) => Array.from(content.querySelectorAll(".rdp-month")).map(box);

  it("shows two months side by side on a wide window, the range banded from end to end", async () => {
    await page.viewport(1200, 800);
    const content = await openRange("2025-03-05", "2025-03-19");
    expectInsideWindow(box(content));
    const [first, second] = months(content);
    expect(second.left).toBeGreaterThanOrEqual(first.right);
    expect(second.top).toBeCloseTo(first.top, 0);
    expectClearLayout(content, Array.from(content.querySelectorAll('[role="status"], thead th')));
    const start = content.querySelector('[data-range-start="true"]')!;
    const middle = content.querySelector('[data-range-middle="true"]')!;
    expect(getComputedStyle(start).backgroundColor).not.toBe(getComputedStyle(middle).backgroundColor);
    expect(getComputedStyle(start).color).not.toBe(getComputedStyle(middle).color);
    await page.screenshot({ path: `${shots}/date-range-wide.png` });
  });

  it("stacks the two months on a narrow window", async () => {
    await page.viewport(600, 900);
    const content = await openRange("2025-03-05", "2025-04-02");
    const [first, second] = months(content);
    expect(second.top).toBeGreaterThanOrEqual(first.bottom);
    expectInsideWindow(box(content));
    expectClearLayout(content, Array.from(content.querySelectorAll('[role="status"], thead th')));
    await page.screenshot({ path: `${shots}/date-range-narrow.png` });
  });
});
