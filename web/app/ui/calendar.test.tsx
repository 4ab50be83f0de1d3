import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { localDate } from "../common/dates.ts";
import { Calendar } from "./calendar.tsx";
import { Popover, PopoverContent, PopoverTrigger } from "./popover.tsx";

afterEach(cleanup);

const root = () => document.querySelector<HTMLElement>('[data-slot="calendar"]')!;
const tokens = (element: Element) => element.getAttribute("class")!.split(" ");

describe("the calendar", () => {
  it("draws one month in English with a plain caption, Sunday-first weeks and the neighbouring days", () => {
    render(<Calendar defaultMonth={localDate(2025, 5, 1)} className="p-0" />);
    expect(root().tagName).toBe("DIV");
    expect(tokens(root())).toEqual(expect.arrayContaining(["w-fit", "p-0"]));
    expect(tokens(root())).not.toContain("p-2");
    expect(screen.getByRole("status")).toHaveTextContent("June 2025");
    expect(root().querySelector("select")).toBeNull();
    const weekdays = Array.from(root().querySelectorAll("thead th")).map((header) => header.textContent);
    expect(weekdays).toEqual(["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"]);
    // June 2025 ends on a Monday: the last week is filled with July's first days.
    const lastWeek = Array.from(root().querySelectorAll("tbody tr")).at(-1)!;
    expect(Array.from(lastWeek.children).map((cell) => cell.textContent)).toEqual(["29", "30", "1", "2", "3", "4", "5"]);
  });

  it("leaves the neighbouring days out on request and gives its navigation the chosen button look", () => {
    render(<Calendar defaultMonth={localDate(2025, 5, 1)} showOutsideDays={false} buttonVariant="outline" />);
    const lastWeek = Array.from(root().querySelectorAll("tbody tr")).at(-1)!;
    expect(Array.from(lastWeek.children).map((cell) => cell.textContent)).toEqual(["29", "30", "", "", "", "", ""]);
    const previous = screen.getByRole("button", { name: /previous month/i });
    expect(tokens(previous)).toEqual(expect.arrayContaining(["border-border", "size-(--cell-size)", "p-0"]));
    expect(previous.querySelector("svg")).not.toBeNull();
  });

  it("marks range days on their buttons, a one-day range as both start and end", () => {
    const onSelect = vi.fn();
    render(
      <Calendar
        mode="range"
        defaultMonth={localDate(2025, 2, 1)}
        selected={{ from: localDate(2025, 2, 4), to: localDate(2025, 2, 4) }}
        onSelect={onSelect}
      />,
    );
    const day = screen.getByRole("button", { name: /March 4th, 2025/ });
    expect(day.dataset).toMatchObject({
      day: localDate(2025, 2, 4).toLocaleDateString(),
      rangeStart: "true",
      rangeEnd: "true",
      rangeMiddle: "false",
      slot: "button",
      variant: "ghost",
      size: "icon",
    });
    expect(screen.getByRole("button", { name: /March 5th, 2025/ }).dataset.rangeStart).toBe("false");
  });

  it("gives the keyboard focus to the day that the arrow keys reach", async () => {
    const user = userEvent.setup();
    render(<Calendar mode="range" defaultMonth={localDate(2025, 2, 1)} selected={{ from: localDate(2025, 2, 10) }} onSelect={() => {}} />);
    await user.click(screen.getByRole("button", { name: /March 10th, 2025/ }));
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).toHaveAccessibleName(/March 17th, 2025/);
  });
});

describe("the popover", () => {
  it("opens from its trigger into the body, takes the focus and gives it back on Escape", async () => {
    const user = userEvent.setup();
    render(
      <Popover>
        <PopoverTrigger>Open</PopoverTrigger>
        <PopoverContent className="w-auto">
          <button type="button">Inside</button>
        </PopoverContent>
      </Popover>,
    );
    const trigger = screen.getByRole("button", { name: "Open" });
    expect(trigger.dataset.slot).toBe("popover-trigger");
    await user.click(trigger);
    const content = document.querySelector<HTMLElement>('[data-slot="popover-content"]')!;
    expect(content.parentElement!.parentElement).toBe(document.body);
    expect(content.dataset.align).toBe("center");
    expect(tokens(content)).toContain("w-auto");
    expect(tokens(content)).not.toContain("w-72");
    expect(content.contains(document.activeElement)).toBe(true);
    await user.keyboard("{Escape}");
    expect(document.querySelector('[data-slot="popover-content"]')).toBeNull();
    expect(document.activeElement).toBe(trigger);
  });
});
