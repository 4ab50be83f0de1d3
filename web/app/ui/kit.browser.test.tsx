import "../../index.css";
import { afterEach, describe, expect, it, vi } from "vitest";
import { userEvent } from "vitest/browser";
import { cleanup, render, screen } from "@testing-library/react";
import { AlertDialog, AlertDialogCancel, AlertDialogContent, AlertDialogTitle } from "./alert-dialog.tsx";
import { Button } from "./button.tsx";
import { Card, CardContent, CardHeader, CardTitle } from "./card.tsx";
import { Checkbox } from "./checkbox.tsx";
import { CrossingSelect } from "./crossing-select.tsx";
import { Dialog, DialogContent, DialogTitle } from "./dialog.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./select.tsx";
import { Switch } from "./switch.tsx";
import { Table, TableBody, TableCell, TableRow } from "./table.tsx";
import { ToggleGroup, ToggleGroupItem } from "./toggle-group.tsx";

afterEach(() => cleanup());

const style = (element: Element) => getComputedStyle(element);
const settle = (ms = 250) => new Promise((resolve) => setTimeout(resolve, ms));

describe("sizes and states drawn by the style sheet", () => {
  it("a default Button is 32 px high and a caller's height wins", () => {
    render(
      <>
        <Button>Plain</Button>
        <Button className="h-12">Tall</Button>
      </>,
    );
    expect(screen.getByRole("button", { name: "Plain" }).getBoundingClientRect().height).toBe(32);
    expect(screen.getByRole("button", { name: "Tall" }).getBoundingClientRect().height).toBe(48);
  });

  it("a small Card narrows its gaps and paddings to 16 px", () => {
    render(
      <Card size="sm">
        <CardHeader>
          <CardTitle>Title</CardTitle>
        </CardHeader>
        <CardContent>Body</CardContent>
      </Card>,
    );
    const card = screen.getByText("Body").parentElement!;
    expect(style(card)).toMatchObject({ rowGap: "16px", paddingTop: "16px", paddingBottom: "16px" });
    expect(style(screen.getByText("Body")).paddingLeft).toBe("16px");
    expect(style(screen.getByText("Title").parentElement!).paddingLeft).toBe("16px");
  });

  it("a Switch turned on moves its knob 20 px right onto the accent track", async () => {
    render(<Switch aria-label="Share" />);
    const track = screen.getByRole("switch");
    const knob = track.firstElementChild!;
    const before = knob.getBoundingClientRect().left;
    await userEvent.click(track);
    await settle();
    expect(knob.getBoundingClientRect().left - before).toBeCloseTo(20, 0);
    const accent = document.createElement("div");
    accent.className = "bg-theme-600";
    document.body.append(accent);
    expect(style(track).backgroundColor).toBe(style(accent).backgroundColor);
    accent.remove();
  });

  it("a Checkbox flips when pressed 10 px to its left", async () => {
    const onCheckedChange = vi.fn();
    render(
      <div className="p-10">
        <Checkbox aria-label="Flip" onCheckedChange={onCheckedChange} />
      </div>,
    );
    const box = screen.getByRole("checkbox").getBoundingClientRect();
    await userEvent.click(document.body, { position: { x: box.left - 10, y: box.top + box.height / 2 } });
    expect(onCheckedChange).toHaveBeenCalledWith(true);
  });

  it("outline toggle items with no spacing share their borders and round only the outer corners", () => {
    render(
      <ToggleGroup type="single" variant="outline" aria-label="Align">
        <ToggleGroupItem value="l">L</ToggleGroupItem>
        <ToggleGroupItem value="c">C</ToggleGroupItem>
        <ToggleGroupItem value="r">R</ToggleGroupItem>
      </ToggleGroup>,
    );
    const [l, c, r] = screen.getAllByRole("radio").map(style);
    expect([l.borderLeftWidth, c.borderLeftWidth, r.borderLeftWidth]).toEqual(["1px", "0px", "0px"]);
    expect(l.borderTopLeftRadius).not.toBe("0px");
    expect([l.borderTopRightRadius, c.borderTopLeftRadius, c.borderTopRightRadius, r.borderTopLeftRadius]).toEqual(["0px", "0px", "0px", "0px"]);
    expect(r.borderBottomRightRadius).not.toBe("0px");
  });

  it("a wide table scrolls inside its container and its last row has no border", () => {
    render(
      <div style={{ width: 200 }}>
        <Table>
          <TableBody>
            <TableRow>
              <TableCell style={{ minWidth: 600 }}>Wide</TableCell>
            </TableRow>
            <TableRow>
              <TableCell>Last</TableCell>
            </TableRow>
          </TableBody>
        </Table>
      </div>,
    );
    const container = screen.getByRole("table").parentElement!;
    expect(container.scrollWidth).toBeGreaterThan(container.clientWidth);
    expect(document.documentElement.scrollWidth).toBe(document.documentElement.clientWidth);
    expect(style(screen.getByText("Last").parentElement!).borderBottomWidth).toBe("0px");
    expect(style(screen.getByText("Wide").parentElement!).borderBottomWidth).toBe("1px");
  });
});

describe("selects", () => {
  it("shows the placeholder until a choice and opens a list at least as wide as its trigger", async () => {
    const onValueChange = vi.fn();
    render(
      <Select value="" onValueChange={onValueChange}>
        <SelectTrigger style={{ width: 300 }} aria-label="Orientation">
          <SelectValue placeholder="Select orientation" />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="portrait">Portrait</SelectItem>
          <SelectItem value="landscape">Landscape</SelectItem>
        </SelectContent>
      </Select>,
    );
    const trigger = screen.getByRole("combobox", { name: "Orientation" });
    expect(trigger).toHaveAttribute("data-placeholder");
    expect(trigger).toHaveTextContent("Select orientation");
    expect(trigger.lastElementChild).toHaveAttribute("aria-hidden");
    await userEvent.click(trigger);
    const list = await screen.findByRole("listbox");
    expect(list.getBoundingClientRect().width).toBeGreaterThanOrEqual(300);
    await userEvent.click(screen.getByRole("option", { name: "Landscape" }));
    expect(onValueChange).toHaveBeenCalledWith("landscape");
  });

  it("CrossingSelect shows the label of its value and reports a new choice", async () => {
    const onChange = vi.fn();
    const { rerender } = render(<CrossingSelect id="crossing" value="no_crossing" onChange={onChange} />);
    expect(screen.getByRole("combobox")).toHaveTextContent("None");
    rerender(<CrossingSelect id="crossing" value="" onChange={onChange} hideChevron />);
    expect(screen.getByRole("combobox")).toHaveTextContent("Select crossing");
    expect(screen.getByRole("combobox").querySelector("svg")).toBeNull();
    await userEvent.click(screen.getByRole("combobox"));
    expect((await screen.findAllByRole("option")).map((option) => option.textContent)).toEqual(["None", "A/C Payee", "Non Negotiable"]);
    await userEvent.click(screen.getByRole("option", { name: "Non Negotiable" }));
    expect(onChange).toHaveBeenCalledWith("Non Negotiable");
  });
});

describe("dialog dismissal", () => {
  it("a Dialog closes on a primary press of its overlay but not on a right press", async () => {
    const onOpenChange = vi.fn();
    render(
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent>
          <DialogTitle>Import</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    await settle();
    await userEvent.click(document.body, { position: { x: 5, y: 5 }, button: "right" });
    expect(onOpenChange).not.toHaveBeenCalled();
    await userEvent.click(document.body, { position: { x: 5, y: 5 } });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("an AlertDialog ignores presses outside and closes on Escape", async () => {
    const onOpenChange = vi.fn();
    render(
      <AlertDialog open onOpenChange={onOpenChange}>
        <AlertDialogContent>
          <AlertDialogTitle>Delete?</AlertDialogTitle>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
        </AlertDialogContent>
      </AlertDialog>,
    );
    await settle();
    await userEvent.click(document.body, { position: { x: 5, y: 5 } });
    expect(onOpenChange).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
