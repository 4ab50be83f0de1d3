// The override editor in Chromium with the real style sheet and canvas: boxes dragged
// by their handles, the side panel's switches and sizes, and what "Apply" hands back.
import "../../index.css";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import Konva from "konva";
import { screenshotsIn, settle } from "../../testing/layout-checks.ts";

const shoot = screenshotsIn("../../test-results/templates");
import { templateFieldKeys, type ChequeTemplate, type TemplateField } from "../../app/common/records.ts";
import { sampleTemplate } from "../testing/sample-template.ts";
import { defaultTemplateFields } from "../template-model.ts";
import { dragOnStage } from "../testing/stage-drag.ts";
import { TemplateOverrideEditor } from "./template-override-editor.tsx";

const template = sampleTemplate();

function open(given: ChequeTemplate = template) {
  const onApply = vi.fn<(template: ChequeTemplate) => void>();
  const onReset = vi.fn();
  const onOpenChange = vi.fn();
  render(<TemplateOverrideEditor open onOpenChange={onOpenChange} template={given} onApply={onApply} onReset={onReset} />);
  const applied = async () => {
    // A dropdown that is still closing hides the rest of the dialog from the accessibility tree.
    await userEvent.click(await screen.findByRole("button", { name: "Apply" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(onApply).toHaveBeenCalledTimes(1);
    return onApply.mock.calls[0]![0];
  };
  return { onApply, onReset, onOpenChange, applied };
}

const stage = () => Konva.stages.at(-1)!;
const byKey = (fields: TemplateField[], key: string) => fields.find((field) => field.key === key)!;

afterEach(() => cleanup());

describe("the template-override editor", () => {
  it("opens an empty template with the eight default boxes and hands all eight back", async () => {
    await page.viewport(1400, 900);
    const { applied } = open();
    expect(await screen.findByRole("heading", { name: "Edit cheque template" })).toBeTruthy();
    await settle();
    expect(stage().find("Image")).toHaveLength(1);
    await shoot("override-editor");
    const fields = await applied();
    expect(fields.fields.map((field) => field.key)).toEqual([...templateFieldKeys]);
    expect(byKey(fields.fields, "payee_line_2").visible).toBe(false);
    expect(fields).toMatchObject({ id: "t-1", fontSize: 18, imageUrl: template.imageUrl });
  });

  it("moves a box by dragging it and resizes it from a handle, inside the stage", async () => {
    await page.viewport(1400, 900);
    const { applied } = open();
    await screen.findByRole("heading", { name: "Edit cheque template" });
    await settle();
    const { width, height } = stage().size();
    // Memo starts at (0.1, 0.72), 0.35 × 0.15 of the stage.
    const memoLeft = 0.1 * width;
    const memoTop = 0.72 * height;
    dragOnStage(stage(), { x: memoLeft + 40, y: memoTop + 0.04 * height }, { x: memoLeft + 40 + 100, y: memoTop + 0.04 * height + 30 });
    // The date's bottom-right handle dragged far past the stage stops at its edge.
    const dateRight = (0.72 + 0.24) * width;
    const dateBottom = (0.08 + 0.15) * height;
    dragOnStage(stage(), { x: dateRight, y: dateBottom }, { x: width - 1, y: height - 1 });
    const fields = (await applied()).fields;
    const memo = byKey(fields, "memo");
    // Pointer positions reach the page as whole pixels.
    expect(Math.abs(memo.x * width - (memoLeft + 100))).toBeLessThanOrEqual(1);
    expect(Math.abs(memo.y * height - (memoTop + 30))).toBeLessThanOrEqual(1);
    expect(memo.width).toBe(0.35);
    expect(memo.height).toBe(0.15);
    const date = byKey(fields, "date");
    expect(date.x).toBeCloseTo(0.72, 9);
    expect(date.y).toBeCloseTo(0.08, 9);
    expect(Math.abs((date.x + date.width) * width - (width - 1))).toBeLessThanOrEqual(1);
    expect(Math.abs((date.y + date.height) * height - (height - 1))).toBeLessThanOrEqual(1);
  });

  it("drags the top-left handle past the opposite corner into the minimum box", async () => {
    await page.viewport(1400, 900);
    const { applied } = open();
    await screen.findByRole("heading", { name: "Edit cheque template" });
    await settle();
    const { width, height } = stage().size();
    const scale = width / 560;
    dragOnStage(stage(), { x: 0.78 * width, y: 0.25 * height }, { x: width - 2, y: height - 2 });
    const amount = byKey((await applied()).fields, "amount_numbers");
    const minimumHeight = Math.max(24 * scale + 10 * scale, 20);
    expect(amount.width * width).toBeCloseTo(36, 3);
    expect(amount.height * height).toBeCloseTo(minimumHeight, 3);
    expect((amount.x + amount.width) * width).toBeLessThanOrEqual(width + 1e-9);
    expect((amount.y + amount.height) * height).toBeLessThanOrEqual(height + 1e-9);
    expect(amount.x * width).toBeCloseTo(width - 36, 3);
    expect(amount.y * height).toBeCloseTo(height - minimumHeight, 3);
  });

  it.each([
    [36, "Increase"],
    [8, "Decrease"],
  ])("at %s pt, %s leaves every size there", async (size, direction) => {
    await page.viewport(1400, 900);
    const { applied } = open({ ...template, fontSize: size });
    await userEvent.click(await screen.findByRole("button", { name: `${direction} default font size` }));
    await userEvent.click(screen.getByRole("button", { name: `${direction} Payee font size` }));
    await userEvent.click(screen.getByRole("button", { name: `${direction} Memo font size` }));
    const result = await applied();
    expect(result.fontSize).toBe(size);
    expect(["payee", "payee_line_2", "memo"].map((key) => byKey(result.fields, key).fontSize)).toEqual([size, size, size]);
  });

  it("says beside a size that is too large for its box, and stops once it fits", async () => {
    await page.viewport(1400, 900);
    open({ ...template, fontSize: 18, fields: defaultTemplateFields().map((field) => (field.key === "memo" ? { ...field, height: 0.08 } : field)) });
    const memoRow = (await screen.findByRole("button", { name: "Increase Memo font size" })).closest("li")!;
    expect(within(memoRow).getByRole("status")).toHaveTextContent("Too large for its box");
    expect(screen.getByText(/^Too large for its box: .*Memo/)).toBeInTheDocument();
    for (let press = 0; press < 10; press += 1) await userEvent.click(within(memoRow).getByRole("button", { name: "Decrease Memo font size" }));
    await waitFor(() => expect(within(memoRow).queryByRole("status")).toBeNull());
  });

  it("turning the Amount in words switch off hides both lines", async () => {
    await page.viewport(1400, 900);
    const { applied } = open();
    await userEvent.click(await screen.findByRole("switch", { name: "Toggle Amount in words visibility" }));
    await settle();
    expect(stage().find(".box-amount_words_line_1")).toHaveLength(0);
    const fields = (await applied()).fields;
    expect([byKey(fields, "amount_words_line_1").visible, byKey(fields, "amount_words_line_2").visible]).toEqual([false, false]);
  });

  it("raising Payee by one from the default 18 gives both lines 19; a case mode once set is not cleared", async () => {
    await page.viewport(1400, 900);
    const { applied } = open();
    await userEvent.click(await screen.findByRole("button", { name: "Increase Payee font size" }));
    const payeeRow = screen.getByRole("button", { name: "Increase Payee font size" }).closest("li")!;
    const uppercase = within(payeeRow).getByRole("radio", { name: "Uppercase" });
    await userEvent.click(uppercase);
    await userEvent.click(uppercase);
    const fields = (await applied()).fields;
    expect([byKey(fields, "payee").fontSize, byKey(fields, "payee_line_2").fontSize]).toEqual([19, 19]);
    expect([byKey(fields, "payee").caseMode, byKey(fields, "payee_line_2").caseMode]).toEqual(["upper", "upper"]);
    expect(byKey(fields, "memo").fontSize).toBeUndefined();
  });

  it("sets the date format and shows the long sample payee over two lines once the second line is shown", async () => {
    await page.viewport(1400, 900);
    const { applied } = open();
    await userEvent.click(await screen.findByRole("switch", { name: "Toggle Payee Line 2 visibility" }));
    await userEvent.click(screen.getByRole("combobox", { name: "Date format" }));
    await userEvent.click(await screen.findByRole("option", { name: "YYYY-MM-DD" }));
    await settle();
    const texts = stage()
      .find("Text")
      .map((node) => (node as Konva.Text).text());
    expect(texts).toContain("2026-04-24");
    const payee = texts.find((text) => text.startsWith("Orlenmark"))!;
    const rest = texts.find((text) => text !== payee && "Orlenmark General Trading and Contracting Company LLC".endsWith(text) && text.length > 0)!;
    expect(`${payee} ${rest}`).toBe("Orlenmark General Trading and Contracting Company LLC");
    const fields = (await applied()).fields;
    expect(byKey(fields, "date").dateFormat).toBe("yyyy-mm-dd");
    expect(byKey(fields, "payee_line_2").visible).toBe(true);
  });

  it("Reset hands nothing back and closes", async () => {
    await page.viewport(1400, 900);
    const { onApply, onReset, onOpenChange } = open();
    await userEvent.click(await screen.findByRole("button", { name: "Reset" }));
    expect(onReset).toHaveBeenCalledTimes(1);
    expect(onApply).not.toHaveBeenCalled();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it.each([
    [600, 720],
    [2400, 1000],
  ])("in a %s-pixel window the stage is %s pixels wide", async (viewport, expected) => {
    await page.viewport(viewport, 900);
    open();
    await screen.findByRole("heading", { name: "Edit cheque template" });
    await settle();
    expect(stage().width()).toBe(expected);
    expect(stage().height()).toBe(Math.round(expected / (560 / 238)));
  });

  it("draws the boxes without a background when the image fails to load", async () => {
    await page.viewport(1400, 900);
    open({ ...template, imageUrl: "data:image/png;base64,AAAA", imageWidth: 0, imageHeight: 0 });
    await screen.findByRole("heading", { name: "Edit cheque template" });
    await settle();
    expect(stage().find("Image")).toHaveLength(0);
    expect(stage().find(".box-payee")).toHaveLength(1);
    expect(stage().height()).toBe(Math.round(stage().width() / (560 / 238)));
  });
});
