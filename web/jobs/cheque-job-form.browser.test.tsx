// The job form in Chromium with the real style sheet, in the width the workspace leaves it
// in a 1024 × 720 window: every field's control stays inside its own column, in each
// payment option (the contract option renames and refills the column beside it).
import "../index.css";
import { afterEach, beforeEach, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { page } from "vitest/browser";
import { ChequeJobForm } from "./cheque-job-form.tsx";
import { newJobValues, paymentOptions } from "./cheque-job-record.ts";
import { box, settle } from "../testing/layout-checks.ts";

beforeEach(async () => {
  await page.viewport(1024, 720);
});

afterEach(cleanup);

it.each(paymentOptions)("keeps every control inside its column with the %s option", async (mode) => {
  const values = { ...newJobValues({ currency: "AED" }, new Date(2026, 11, 18)), mode, frequency: mode === "contract" ? "12m" : "1m" };
  const { container } = render(
    <div style={{ width: 918 }}>
      <ChequeJobForm
        values={values}
        onChange={() => {}}
        payees={[]}
        onSavePayee={async () => true}
        payeeOpen={false}
        setPayeeOpen={() => {}}
        payeeQuery=""
        setPayeeQuery={() => {}}
        hasCrossingField
        hasMemoField
      />
    </div>,
  );
  await settle();
  const columns = Array.from(container.querySelectorAll<HTMLElement>(".grid > *"));
  expect(columns).toHaveLength(15);
  for (const column of columns) {
    const edge = box(column).right;
    for (const part of column.querySelectorAll("*")) {
      expect(box(part).right, `${column.textContent} in a column ending at ${edge}`).toBeLessThanOrEqual(edge + 0.5);
    }
  }
});
