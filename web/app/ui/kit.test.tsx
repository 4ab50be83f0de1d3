import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogTitle,
  AlertDialogTrigger,
} from "./alert-dialog.tsx";
import { Badge, badgeVariants } from "./badge.tsx";
import { Button, buttonVariants } from "./button.tsx";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "./card.tsx";
import { Checkbox } from "./checkbox.tsx";
import { cn } from "./cn.ts";
import { Dialog, DialogContent, DialogTitle } from "./dialog.tsx";
import { Input } from "./input.tsx";
import { Switch } from "./switch.tsx";
import { Table, TableBody, TableCell, TableRow } from "./table.tsx";
import { ToggleGroup, ToggleGroupItem, toggleVariants } from "./toggle-group.tsx";

afterEach(cleanup);

const tokens = (element: Element) => element.getAttribute("class")!.split(" ");

describe("cn", () => {
  it.each([
    [["px-2 py-1", "p-3"], "p-3"],
    [["p-3", "px-2"], "p-3 px-2"],
    [["w-full", false, null, ["text-center", { "font-semibold": true, underline: false }]], "w-full text-center font-semibold"],
    [["hover:bg-muted", "bg-black"], "hover:bg-muted bg-black"],
    [["font-heading text-base font-medium", "font-bold"], "font-heading text-base font-bold"],
    [["shadow-surface-md", "theme-floating-panel", "rounded-4xl", "rounded-lg"], "shadow-surface-md theme-floating-panel rounded-lg"],
  ])("%j gives %j", (inputs, expected) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(expected);
  });
});

describe("class-variance tables", () => {
  it.each([
    ["default", "default", ["bg-primary", "h-8"]],
    ["outline", "sm", ["border-border", "aria-expanded:bg-muted", "h-7", "text-[0.8rem]"]],
    ["destructive", "icon-xs", ["bg-destructive/10", "size-6", "rounded-[min(var(--radius-md),10px)]"]],
    ["link", "lg", ["text-primary", "hover:underline", "h-9"]],
  ] as const)("button %s/%s carries its lists after the base", (variant, size, expected) => {
    const classes = buttonVariants({ variant, size }).split(" ");
    expect(classes[0]).toBe("inline-flex");
    expect(classes).toEqual(expect.arrayContaining([...expected]));
  });

  it("drops a key passed as null and lets extra classes win", () => {
    const classes = buttonVariants({ variant: null, size: "default", className: "h-12 bg-black" }).split(" ");
    expect(classes).not.toContain("bg-primary");
    expect(classes).not.toContain("h-8");
    expect(classes).toEqual(expect.arrayContaining(["h-12", "bg-black"]));
  });

  it("badge and toggle tables apply their defaults", () => {
    expect(badgeVariants().split(" ")).toEqual(expect.arrayContaining(["h-5", "bg-primary", "text-primary-foreground"]));
    expect(toggleVariants().split(" ")).toEqual(expect.arrayContaining(["bg-transparent", "h-9", "min-w-9"]));
    expect(toggleVariants({ variant: "outline", size: "lg" }).split(" ")).toEqual(
      expect.arrayContaining(["border-input", "h-10", "px-4"]),
    );
  });
});

describe("Button", () => {
  it("marks its slot and the values in force", () => {
    render(<Button>Save</Button>);
    const button = screen.getByRole("button", { name: "Save" });
    expect(button.dataset).toMatchObject({ slot: "button", variant: "default", size: "default" });
    expect(button).not.toHaveAttribute("type");
  });

  it("while loading is disabled and busy, with the spinner before its unchanged children", () => {
    const { rerender } = render(
      <Button isLoading>
        <span>Label</span>
      </Button>,
    );
    const button = screen.getByRole("button");
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute("aria-busy", "true");
    expect(button.firstElementChild).toHaveClass("animate-spin");
    expect(button.lastElementChild).toHaveTextContent("Label");
    rerender(
      <Button>
        <span>Label</span>
      </Button>,
    );
    expect(button).toBeEnabled();
    expect(button).not.toHaveAttribute("aria-busy");
    expect(button.querySelector(".animate-spin")).toBeNull();
  });

  it("with asChild renders the child with the Button classes first and the child's own slot", () => {
    const onClick = vi.fn();
    render(
      <Button asChild variant="outline" isLoading onClick={onClick}>
        <a href="#x" data-slot="link" className="underline">
          Open
        </a>
      </Button>,
    );
    const link = screen.getByRole("link");
    expect(link.dataset).toMatchObject({ slot: "link", variant: "outline" });
    expect(tokens(link)[0]).toBe("inline-flex");
    expect(tokens(link).at(-1)).toBe("underline");
    expect(link).not.toHaveAttribute("disabled");
    expect(link.firstElementChild).toHaveClass("animate-spin");
    fireEvent.click(link);
    expect(onClick).toHaveBeenCalled();
  });
});

describe("fields and surfaces", () => {
  it("an Input without type is a plain text field in its slot", () => {
    render(<Input aria-label="Name" aria-invalid="true" />);
    const input = screen.getByRole("textbox", { name: "Name" });
    expect(input).not.toHaveAttribute("type");
    expect(input.dataset.slot).toBe("input");
    expect(input).toHaveClass("aria-invalid:border-destructive");
  });

  it("a Badge writes its variant and renders a span", () => {
    render(<Badge variant="outline">New</Badge>);
    const badge = screen.getByText("New");
    expect(badge.tagName).toBe("SPAN");
    expect(badge.dataset).toMatchObject({ slot: "badge", variant: "outline" });
  });

  it("a Card writes its size and its parts their slots", () => {
    render(
      <Card size="sm">
        <CardHeader className="border-b">
          <CardTitle>Title</CardTitle>
          <CardDescription>About</CardDescription>
        </CardHeader>
        <CardContent>Body</CardContent>
      </Card>,
    );
    const card = screen.getByText("Body").parentElement!;
    expect(card.dataset).toMatchObject({ slot: "card", size: "sm" });
    expect(screen.getByText("Title").tagName).toBe("DIV");
    expect(["card-title", "card-description", "card-content"]).toEqual(
      ["Title", "About", "Body"].map((text) => screen.getByText(text).dataset.slot),
    );
  });
});

describe("dialogs", () => {
  it("a Dialog closes through its labelled close button and Escape, and has no description link without one", async () => {
    const onOpenChange = vi.fn();
    render(
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent>
          <DialogTitle>Add payee</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    const panel = screen.getByRole("dialog", { name: "Add payee" });
    expect(panel.dataset.slot).toBe("dialog-content");
    expect(panel).not.toHaveAttribute("aria-describedby");
    const close = screen.getByRole("button", { name: "Close" });
    expect(panel.lastElementChild).toBe(close);
    fireEvent.click(close);
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    onOpenChange.mockClear();
    fireEvent.keyDown(panel, { key: "Escape" });
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
  });

  it("an AlertDialog focuses its cancel control and maps its answers onto Button looks", async () => {
    const user = userEvent.setup();
    const onDelete = vi.fn();
    render(
      <AlertDialog>
        <AlertDialogTrigger asChild>
          <Button>Delete bank</Button>
        </AlertDialogTrigger>
        <AlertDialogContent>
          <AlertDialogTitle>Delete this bank?</AlertDialogTitle>
          <AlertDialogDescription>Its templates go too.</AlertDialogDescription>
          <AlertDialogFooter>
            <AlertDialogCancel>Cancel</AlertDialogCancel>
            <AlertDialogAction variant="destructive" onClick={onDelete}>
              Delete
            </AlertDialogAction>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>,
    );
    const trigger = screen.getByRole("button", { name: "Delete bank" });
    expect(trigger).toHaveAttribute("aria-haspopup", "dialog");
    await user.click(trigger);
    const panel = screen.getByRole("alertdialog", { name: "Delete this bank?" });
    expect(panel).toHaveAttribute("aria-describedby");
    const cancel = screen.getByRole("button", { name: "Cancel" });
    expect(cancel).toHaveFocus();
    expect(cancel.dataset).toMatchObject({ slot: "alert-dialog-cancel", variant: "outline" });
    const action = screen.getByRole("button", { name: "Delete" });
    expect(action.dataset).toMatchObject({ slot: "alert-dialog-action", variant: "destructive", size: "default" });
    expect(action).toHaveClass("bg-destructive/10");
    await user.click(action);
    expect(onDelete).toHaveBeenCalled();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("an action whose handler prevents the default keeps the AlertDialog open", async () => {
    const user = userEvent.setup();
    render(
      <AlertDialog defaultOpen>
        <AlertDialogContent>
          <AlertDialogTitle>Remove?</AlertDialogTitle>
          <AlertDialogAction onClick={(event) => event.preventDefault()}>Remove</AlertDialogAction>
        </AlertDialogContent>
      </AlertDialog>,
    );
    await user.click(screen.getByRole("button", { name: "Remove" }));
    expect(screen.getByRole("alertdialog")).toBeInTheDocument();
  });
});

describe("choices", () => {
  it("a ToggleGroup shares its look with its items and reports the empty value when the pressed item is pressed", async () => {
    const user = userEvent.setup();
    const onValueChange = vi.fn();
    render(
      <ToggleGroup type="single" variant="outline" value="a" onValueChange={onValueChange} aria-label="Mode">
        <ToggleGroupItem value="a" variant="default">
          A
        </ToggleGroupItem>
        <ToggleGroupItem value="b">B</ToggleGroupItem>
      </ToggleGroup>,
    );
    const group = screen.getByRole("radiogroup", { name: "Mode" });
    expect(group.dataset).toMatchObject({ slot: "toggle-group", variant: "outline", spacing: "0", orientation: "horizontal" });
    expect(group.style.getPropertyValue("--gap")).toBe("0");
    const [a, b] = screen.getAllByRole("radio");
    expect(a.dataset).toMatchObject({ slot: "toggle-group-item", variant: "outline", size: "default", spacing: "0", state: "on" });
    expect(a).toHaveAttribute("aria-checked", "true");
    expect(b).toHaveClass("border-input");
    await user.click(a);
    expect(onValueChange).toHaveBeenLastCalledWith("");
    await user.click(b);
    expect(onValueChange).toHaveBeenLastCalledWith("b");
  });

  it("an item outside a styled group keeps its own look", () => {
    render(
      <ToggleGroup type="single" spacing={2} orientation="vertical">
        <ToggleGroupItem value="a" variant="outline" size="sm">
          A
        </ToggleGroupItem>
      </ToggleGroup>,
    );
    const item = screen.getByRole("radio");
    expect(item.dataset).toMatchObject({ variant: "outline", size: "sm", spacing: "2" });
    expect(item.parentElement!.dataset.orientation).toBe("vertical");
  });

  it("a Checkbox flips on Space, ignores Enter and shows its mark only while checked", async () => {
    const user = userEvent.setup();
    const onCheckedChange = vi.fn();
    render(<Checkbox aria-label="Flip" onCheckedChange={onCheckedChange} />);
    const box = screen.getByRole("checkbox", { name: "Flip" });
    expect(box.dataset).toMatchObject({ slot: "checkbox", state: "unchecked" });
    expect(box.querySelector('[data-slot="checkbox-indicator"]')).toBeNull();
    box.focus();
    await user.keyboard("{Enter}");
    expect(onCheckedChange).not.toHaveBeenCalled();
    await user.keyboard(" ");
    expect(onCheckedChange).toHaveBeenLastCalledWith(true);
    expect(box).toHaveAttribute("data-state", "checked");
    expect(box.querySelector('[data-slot="checkbox-indicator"] svg')).not.toBeNull();
  });

  it("a disabled Checkbox ignores presses", async () => {
    const user = userEvent.setup();
    const onCheckedChange = vi.fn();
    render(<Checkbox aria-label="Off" disabled onCheckedChange={onCheckedChange} />);
    await user.click(screen.getByRole("checkbox"));
    expect(onCheckedChange).not.toHaveBeenCalled();
  });

  it("a Switch flips on press and on Enter", async () => {
    const user = userEvent.setup();
    const onCheckedChange = vi.fn();
    render(<Switch aria-label="Share" onCheckedChange={onCheckedChange} />);
    const track = screen.getByRole("switch", { name: "Share" });
    await user.click(track);
    expect(onCheckedChange).toHaveBeenLastCalledWith(true);
    expect(track).toHaveAttribute("aria-checked", "true");
    expect(track.querySelector('[data-slot="switch-thumb"]')).toHaveAttribute("data-state", "checked");
    await user.keyboard("{Enter}");
    expect(onCheckedChange).toHaveBeenLastCalledWith(false);
  });
});

describe("Table", () => {
  it("wraps the table in its scrolling container", () => {
    render(
      <Table aria-label="Rows">
        <TableBody>
          <TableRow>
            <TableCell>One</TableCell>
          </TableRow>
        </TableBody>
      </Table>,
    );
    const table = screen.getByRole("table", { name: "Rows" });
    expect(table.dataset.slot).toBe("table");
    expect(table.parentElement!.dataset.slot).toBe("table-container");
    expect(table.parentElement).toHaveClass("overflow-x-auto");
    expect(screen.getByRole("cell").dataset.slot).toBe("table-cell");
  });
});
