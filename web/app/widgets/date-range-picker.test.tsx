import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { DateRangePicker } from "./date-range-picker.tsx";
import type { DateRangeTexts } from "./date-range.ts";

afterEach(cleanup);

const content = () => document.querySelector<HTMLElement>('[data-slot="popover-content"]');
const captions = () => within(content()!).getAllByRole("status").map((caption) => caption.textContent);
// Day buttons of the month shown (not the neighbouring months' days that fill its weeks).
const day = (label: string) => {
  const named = within(content()!).getAllByRole("button", { name: new RegExp(`^(Today, )?[A-Za-z]+, ${label}`) });
  const [inMonth] = named.filter((button) => !button.closest("[data-outside]"));
  return inMonth;
};

function Owner({ from, to, onChange }: { from: string; to: string; onChange: (range: DateRangeTexts) => void }) {
  const [range, setRange] = useState({ from, to });
  return (
    <>
      <DateRangePicker
        fromValue={range.from}
        toValue={range.to}
        onChange={(next) => {
          onChange(next);
          setRange(next);
        }}
      />
      <p>Elsewhere</p>
    </>
  );
}

function renderPicker(from: string, to: string) {
  const onChange = vi.fn();
  render(<Owner from={from} to={to} onChange={onChange} />);
  return { onChange, trigger: screen.getAllByRole("button")[0] };
}

describe("the date-range picker", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 6, 14, 10, 30));
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ["2025-03-05", "", "Mar 05, 2025"],
    ["2025-03-05", "2025-04-12", "Mar 05, 2025 - Apr 12, 2025"],
    ["", "2025-04-12", "Pick a date range"],
    ["31/12/2025", "", "Pick a date range"],
  ])("from %j to %j shows %j", (from, to, label) => {
    const { trigger } = renderPicker(from, to);
    expect(trigger).toHaveTextContent(label);
    expect(trigger).toHaveAttribute("type", "button");
  });

  it("opens on the start's month, two months on, weeks from Sunday", async () => {
    const user = userEvent.setup();
    const { trigger } = renderPicker("2025-03-05", "2025-03-12");
    await user.click(trigger);
    expect(captions()).toEqual(["March 2025", "April 2025"]);
    const weekdays = Array.from(content()!.querySelectorAll("thead th")).slice(0, 7);
    expect(weekdays.map((header) => header.textContent)).toEqual(["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"]);
    expect(day("March 5th").dataset).toMatchObject({ rangeStart: "true", rangeEnd: "false" });
    expect(day("March 8th").dataset).toMatchObject({ rangeMiddle: "true" });
    expect(day("March 12th").dataset).toMatchObject({ rangeEnd: "true", rangeStart: "false" });
  });

  it("opens on the current month when there is no start", async () => {
    const user = userEvent.setup();
    const { trigger } = renderPicker("", "2025-01-20");
    await user.click(trigger);
    expect(captions()).toEqual(["July 2025", "August 2025"]);
  });

  it("moves the end to a day inside the range and the start to a day before it, staying open and in place", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("2025-03-05", "2025-03-20");
    await user.click(trigger);
    await user.click(day("March 10th"));
    expect(onChange).toHaveBeenLastCalledWith({ from: "2025-03-05", to: "2025-03-10" });
    await user.click(day("April 2nd"));
    expect(onChange).toHaveBeenLastCalledWith({ from: "2025-03-05", to: "2025-04-02" });
    await user.click(day("March 1st"));
    expect(onChange).toHaveBeenLastCalledWith({ from: "2025-03-01", to: "2025-04-02" });
    expect(captions()).toEqual(["March 2025", "April 2025"]);
    expect(trigger).toHaveTextContent("Mar 01, 2025 - Apr 02, 2025");
  });

  it("clears a one-day range clicked on its day, emitting two empty texts", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("2025-03-05", "2025-03-05");
    await user.click(trigger);
    await user.click(day("March 5th"));
    expect(onChange.mock.calls).toEqual([[{ from: "", to: "" }]]);
    expect(trigger).toHaveTextContent("Pick a date range");
    expect(content()).not.toBeNull();
  });

  it("turns a lone end into a range with the clicked day", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("", "2025-07-20");
    await user.click(trigger);
    await user.click(day("July 10th"));
    expect(onChange.mock.calls).toEqual([[{ from: "2025-07-10", to: "2025-07-20" }]]);
  });

  it("closes on Escape, on an outside press and on its button, and reopens on the new start's month", async () => {
    const user = userEvent.setup();
    const { trigger } = renderPicker("", "");
    await user.click(trigger);
    await user.click(screen.getByRole("button", { name: /next month/i }));
    await user.click(day("August 3rd"));
    expect(captions()).toEqual(["August 2025", "September 2025"]);
    await user.keyboard("{Escape}");
    expect(content()).toBeNull();
    await user.click(trigger);
    expect(captions()).toEqual(["August 2025", "September 2025"]);
    await user.click(screen.getByText("Elsewhere"));
    expect(content()).toBeNull();
    await user.click(trigger);
    await user.click(trigger);
    expect(content()).toBeNull();
  });

  it("merges the caller's classes last into its button", () => {
    render(<DateRangePicker fromValue="" toValue="" className="h-12 rounded-none" placeholder="Any date" onChange={() => {}} />);
    const trigger = screen.getByRole("button", { name: "Any date" });
    expect(trigger.className.split(" ")).toEqual(expect.arrayContaining(["h-12", "rounded-none", "!text-foreground"]));
    expect(trigger.className.split(" ")).not.toEqual(expect.arrayContaining(["h-9"]));
    expect(trigger.className.split(" ")).not.toEqual(expect.arrayContaining(["rounded-lg"]));
  });
});
