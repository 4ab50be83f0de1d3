// An expanded row's cheque preview in Chromium: the job table is wider than the window
// leaves it, and the preview stays whole inside the part of the table that is on screen,
// however far the table is scrolled sideways.
import "../index.css";
import { afterEach, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { ChequePreviewCell } from "./cheque-preview-cell.tsx";
import type { ChequeTexts, DrawingTemplate } from "../printing/cheque-fields.ts";
import { chequePicture } from "../testing/cheque-picture.ts";
import { box, settle } from "../testing/layout-checks.ts";

afterEach(cleanup);

const cheque: ChequeTexts = {
  id: "split-0",
  payee: "Coral Properties",
  date: "18/12/2026",
  amount: "1,000.00",
  amountWordsLine1: "One Thousand Only",
  amountWordsLine2: "",
  crossing: "no_crossing",
  memo: "",
};

it.each([
  ["a wide cheque", 380, 170],
  ["a narrow cheque", 150, 70],
])("keeps the preview of %s inside the visible part of a wide table", async (_, chequeWidthMm, chequeHeightMm) => {
  const template = {
    name: "Office leaf",
    imageUrl: chequePicture(1400, 640, "#fff8e8"),
    imageWidth: 1400,
    imageHeight: 640,
    chequeWidthMm,
    chequeHeightMm,
    fontSize: 18,
    fields: [],
  } as unknown as DrawingTemplate;
  const { container } = render(
    <div data-cheque-job-table-scroll-container="true" style={{ width: 918, overflowX: "auto" }}>
      <table style={{ width: 1444, tableLayout: "fixed" }}>
        <tbody>
          <tr>
            <td colSpan={8} style={{ padding: 0 }}>
              <ChequePreviewCell template={template} cheque={cheque} />
            </td>
          </tr>
        </tbody>
      </table>
    </div>,
  );
  const scroller = container.firstElementChild as HTMLElement;
  for (const scrollLeft of [0, 300, 526]) {
    scroller.scrollLeft = scrollLeft;
    await settle(100);
    const visible = box(scroller);
    const stage = box(container.querySelector("[data-cheque-preview-stage]")!);
    expect(stage.width).toBeGreaterThan(300);
    expect(stage.left, `scrolled ${scrollLeft}`).toBeGreaterThanOrEqual(visible.left - 0.5);
    expect(stage.right, `scrolled ${scrollLeft}`).toBeLessThanOrEqual(visible.right + 0.5);
  }
});
