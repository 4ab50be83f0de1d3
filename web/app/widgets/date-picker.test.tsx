import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { DatePicker } from "./date-picker.tsx";

afterEach(cleanup);

const panel = () => document.getElementById("preview-date-picker-popover");
const field = () => screen.getByPlaceholderText("DD/MM/YYYY") as HTMLInputElement;
const caption = () => within(panel()!).getByText(/^[A-Z][a-z]+ \d{4}$/).textContent;
const dayButton = (day: number) => within(panel()!).getByRole("button", { name: String(day) });
const filledDays = () =>
  within(panel()!)
    .getAllByRole("button")
    .filter((button) => /^\d+$/.test(button.textContent!) && button.dataset.variant === "default")
    .map((button) => button.textContent);

// Holds the value as a page would, and records every emitted text.
function Owner({ initial, onChange }: { initial: string; onChange: (text: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <DatePicker
        value={value}
        onChange={(text) => {
          onChange(text);
          setValue(text);
        }}
      />
      <p>Elsewhere</p>
    </>
  );
}

function renderPicker(initial = "") {
  const onChange = vi.fn();
  render(<Owner initial={initial} onChange={onChange} />);
  const trigger = screen.getAllByRole("button")[0];
  return { onChange, trigger };
}

async function openPicker(user: ReturnType<typeof userEvent.setup>, trigger: HTMLElement) {
  await user.click(trigger);
  // Placed and shown on the next animation frame.
  await vi.waitFor(() => expect(panel()!.style.visibility).toBe(""));
}

describe("the date picker", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 6, 14, 10, 30));
  });
  afterEach(() => vi.useRealTimers());

  it("offers today when empty", async () => {
    const user = userEvent.setup();
    const { trigger } = renderPicker();
    expect(trigger).toHaveTextContent("Select date");
    await openPicker(user, trigger);
    expect(caption()).toContain("July 2025");
    expect(filledDays()).toEqual(["14"]);
    expect(field().value).toBe("");
    expect(screen.getByRole("button", { name: "Save date" })).toBeDisabled();
  });

  it("commits a typed date with Enter: emits it, closes, and opens next on its month", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("14/07/2025");
    await openPicker(user, trigger);
    await user.clear(field());
    await user.type(field(), "05/03/2025{Enter}");
    expect(onChange).toHaveBeenLastCalledWith("05/03/2025");
    expect(panel()).toBeNull();
    expect(trigger).toHaveTextContent("05/03/2025");
    await openPicker(user, trigger);
    expect(caption()).toContain("March 2025");
    expect(filledDays()).toEqual(["5"]);
  });

  it("commits on the loss of focus without closing, and an outside press then closes", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker();
    await openPicker(user, trigger);
    await user.type(field(), "05/03/2025");
    await user.click(within(panel()!).getByText("Mo"));
    expect(onChange).toHaveBeenCalledWith("05/03/2025");
    expect(panel()).not.toBeNull();
    expect(caption()).toContain("March 2025");
    await user.type(field(), "{Backspace}6");
    await user.click(screen.getByText("Elsewhere"));
    expect(onChange).toHaveBeenLastCalledWith("05/03/2026");
    expect(panel()).toBeNull();
  });

  it("commits with the save button, which never takes the focus from the field", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("14/07/2025");
    await openPicker(user, trigger);
    await user.clear(field());
    await user.type(field(), "01/01/2024");
    const save = screen.getByRole("button", { name: "Save date" });
    expect(save).toBeEnabled();
    expect(fireEvent.mouseDown(save)).toBe(false);
    await user.click(save);
    expect(onChange.mock.calls).toEqual([["01/01/2024"]]);
    expect(panel()).toBeNull();
  });

  it("emits a commit even when the text equals the value", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("14/07/2025");
    await openPicker(user, trigger);
    await user.type(field(), "{Enter}");
    expect(onChange.mock.calls).toEqual([["14/07/2025"]]);
  });

  it.each(["31/02/2025", "1/2/2025", " 01/02/2025", "01/02/2025 ", "2025-02-01", "garbage"])(
    "refuses %j: nothing emitted, the field shows the value again and the panel stays open",
    async (text) => {
      const user = userEvent.setup();
      const { onChange, trigger } = renderPicker("14/07/2025");
      await openPicker(user, trigger);
      await user.clear(field());
      await user.type(field(), text);
      expect(screen.getByRole("button", { name: "Save date" })).toBeDisabled();
      await user.keyboard("{Enter}");
      expect(onChange).not.toHaveBeenCalled();
      expect(field().value).toBe("14/07/2025");
      expect(panel()).not.toBeNull();
      await user.clear(field());
      await user.type(field(), text);
      act(() => field().blur());
      expect(onChange).not.toHaveBeenCalled();
      expect(field().value).toBe("14/07/2025");
    },
  );

  it("picks a day, closes, and leaves unsaved typing behind", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("14/07/2025");
    await openPicker(user, trigger);
    await user.click(screen.getByRole("button", { name: "Next month" }));
    expect(caption()).toContain("August 2025");
    await user.click(dayButton(9));
    expect(onChange.mock.calls).toEqual([["09/08/2025"]]);
    expect(panel()).toBeNull();
    await openPicker(user, trigger);
    expect(field().value).toBe("09/08/2025");
    expect(caption()).toContain("August 2025");
  });

  it("picks the pressed day even while a date of another month is typed: days and months never take the focus", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker("14/07/2025");
    await openPicker(user, trigger);
    await user.clear(field());
    await user.type(field(), "03/09/2025");
    for (const name of ["Previous month", "Next month", "20"]) {
      expect(fireEvent.mouseDown(within(panel()!).getByRole("button", { name })), name).toBe(false);
    }
    expect(document.activeElement).toBe(field());
    await user.click(dayButton(20));
    expect(onChange.mock.calls).toEqual([["20/07/2025"]]);
    expect(panel()).toBeNull();
  });

  it("opens an empty picker again on the month last browsed", async () => {
    const user = userEvent.setup();
    const { onChange, trigger } = renderPicker();
    await openPicker(user, trigger);
    await user.click(screen.getByRole("button", { name: "Previous month" }));
    await user.click(screen.getByRole("button", { name: "Previous month" }));
    await user.click(trigger);
    expect(panel()).toBeNull();
    await openPicker(user, trigger);
    expect(caption()).toContain("May 2025");
    expect(filledDays()).toEqual([]);
    expect(onChange).not.toHaveBeenCalled();
  });

  it.each([
    ["01/06/2025", "a Sunday", 6],
    ["01/09/2025", "a Monday", 0],
    ["01/02/2026", "a Sunday, in a four-week February", 6],
  ])("the month of %s, which begins on %s, starts its grid with %i blank cells", async (value, _day, blanks) => {
    const user = userEvent.setup();
    const { trigger } = renderPicker(value);
    await openPicker(user, trigger);
    const cells = Array.from(dayButton(1).parentElement!.children);
    expect(cells.findIndex((cell) => cell.textContent === "1")).toBe(blanks);
    expect(cells.length % 7).toBe(0);
    expect(within(panel()!).getAllByText(/^(Mo|Tu|We|Th|Fr|Sa|Su)$/).map((label) => label.textContent)).toEqual([
      "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su",
    ]);
  });

  it("hides the glyph on request, merges the caller's classes last and leaves no listeners behind", async () => {
    const user = userEvent.setup();
    const removed = vi.spyOn(document, "removeEventListener");
    const { unmount } = render(<DatePicker value="" onChange={() => {}} hideIcon triggerClassName="h-9 rounded-none" />);
    const trigger = screen.getByRole("button");
    expect(trigger.querySelector("svg")).toBeNull();
    expect(trigger.className).toContain("h-9");
    expect(trigger.className).not.toContain("h-8");
    expect(trigger.className).not.toContain("rounded-[1.35rem]");
    await openPicker(user, trigger);
    unmount();
    expect(removed).toHaveBeenCalledWith("pointerdown", expect.any(Function));
    expect(panel()).toBeNull();
    removed.mockRestore();
  });
});
