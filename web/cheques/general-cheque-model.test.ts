// The pure rules of general cheques: number suggestion over every page of a chequebook,
// totals, the bodies sent on save and on a status change, and status reading.
import { describe, expect, it, vi } from "vitest";
import type { Payee } from "../app/common/records.ts";
import type { ChequeTemplate } from "../app/common/records.ts";
import {
  chequeNumberRange,
  chequeSaveBody,
  chosenChequeNumber,
  formFromCheque,
  newChequeForm,
  newPaymentDetailRow,
  normalizeChequeStatus,
  paymentDetailsOf,
  rowsFromDetails,
  rowsFromImport,
  shownChequeNumber,
  statusChangeBody,
  suggestChequeNumber,
  totalOf,
  usedChequeNumbers,
  type PaymentDetailRow,
  type StoredGeneralCheque,
} from "./general-cheque-model.ts";
import { largestPageSize, listAllChequesOf } from "./general-cheque-queries.ts";
import { listWindow, numberChoices } from "./number-choices.ts";
import { statusStyle, statusStyles } from "./cheque-status.tsx";

const range = (start: number, end: number) => ({ start, end });
const row = (values: Partial<PaymentDetailRow>): PaymentDetailRow => ({ ...newPaymentDetailRow(), ...values });

describe("the next cheque number", () => {
  it.each([
    { used: [100, 101, 102, 103], expected: 104 },
    { used: [100, 105], expected: 106 }, // after the highest, not the first gap
    { used: [110, 100], expected: 101 }, // the highest is the last: the lowest free one
    { used: [110], expected: 100 },
    { used: [105, 106, 109, 110, 100, 101, 102, 103, 104, 107, 108], expected: 100 }, // all used: the first
    { used: [], expected: 100 },
    { used: [5, 999], expected: 100 }, // numbers outside the range do not count
    { used: [104, 105, 103], expected: 106 },
  ])("range 100-110 with $used used suggests $expected", ({ used, expected }) => {
    expect(suggestChequeNumber(range(100, 110), new Set(used))).toBe(expected);
  });

  it("suggests nothing without a range", () => {
    expect(suggestChequeNumber(null, new Set([1]))).toBeNull();
  });

  it.each([
    { chosen: null, suggestion: 104, shown: "104" }, // nothing picked: the suggestion
    { chosen: null, suggestion: null, shown: "" }, // nothing to suggest yet, or a loaded cheque
    { chosen: "", suggestion: 104, shown: "" }, // "No cheque number" picked stays picked
    { chosen: "107", suggestion: 104, shown: "107" },
  ])("stands on $shown when $chosen is picked and $suggestion suggested", ({ chosen, suggestion, shown }) => {
    expect(shownChequeNumber(chosen, suggestion)).toBe(shown);
  });

  it("leaves the edited cheque's own number free and skips numbers that are not whole", () => {
    const cheques = [
      { id: "a", chequeNumber: 100 },
      { id: "b", chequeNumber: 101 },
      { id: "c", chequeNumber: null },
      { id: "d", chequeNumber: 102.5 },
    ];
    expect([...usedChequeNumbers(cheques, "b")]).toEqual([100]);
    expect([...usedChequeNumbers(cheques, null)]).toEqual([100, 101]);
  });

  it("reads every page of the chequebook, so a number printed long ago is never offered again", async () => {
    // 120 cheques numbered 1..120, newest (highest) first, served 50 at a time.
    const stored = Array.from({ length: 120 }, (_, index) => ({ id: `g${120 - index}`, chequebookId: "cb", chequeNumber: 120 - index }));
    const listPage = vi.fn(async ({ page, pageSize }: Record<string, unknown>) => {
      const from = ((page as number) - 1) * (pageSize as number);
      return { cheques: stored.slice(from, from + (pageSize as number)) as StoredGeneralCheque[], pagination: { total: stored.length } as never };
    });
    const all = await listAllChequesOf("cb", listPage);
    expect(listPage.mock.calls.map(([filters]) => filters)).toEqual(
      [1, 2, 3].map((page) => ({ chequebookId: "cb", page, pageSize: largestPageSize })),
    );
    expect(all).toHaveLength(120);
    // With the first page only, 1..70 would look free and 1 would be offered again.
    const used = usedChequeNumbers(all, null);
    expect(suggestChequeNumber(range(1, 200), used)).toBe(121);
    expect(suggestChequeNumber(range(1, 200), usedChequeNumbers(all.slice(0, 50), null))).toBe(121);
    expect(suggestChequeNumber(range(1, 120), used)).toBe(1);
    expect(suggestChequeNumber(range(1, 120), usedChequeNumbers(all.slice(0, 50), null))).toBe(1);
    expect(used.has(1)).toBe(true);
  });

  // A host whose page answers the test releases one by one, in any order, with writes
  // between them; each answer is cut from the store as it stands when it is released.
  function heldPages(initial: StoredGeneralCheque[]) {
    let stored = [...initial];
    const held: { page: number; answer: () => void }[] = [];
    const listPage = ({ page, pageSize }: Record<string, unknown>) =>
      new Promise<{ cheques: StoredGeneralCheque[]; pagination: never }>((resolve) => {
        const from = ((page as number) - 1) * (pageSize as number);
        held.push({
          page: page as number,
          answer: () => resolve({ cheques: stored.slice(from, from + (pageSize as number)), pagination: { total: stored.length } as never }),
        });
      });
    return {
      listPage,
      // Waits until these pages are asked for, then answers them in the order given.
      answer: async (...pages: number[]) => {
        await vi.waitFor(() => expect(held.map((each) => each.page)).toEqual(expect.arrayContaining(pages)), { timeout: 10_000 });
        for (const page of pages) held.splice(held.findIndex((each) => each.page === page), 1)[0].answer();
      },
      write: (change: (cheques: StoredGeneralCheque[]) => StoredGeneralCheque[]) => {
        stored = change(stored);
      },
      stored: () => stored,
    };
  }

  // 120 cheques, newest first; the one at position 99 (the last of page 2) holds the highest
  // number, so losing it between the pages would offer a used number.
  const bookOf120 = () =>
    Array.from({ length: 120 }, (_, index) => ({ id: `g${index}`, chequebookId: "cb", chequeNumber: index === 99 ? 500 : 120 - index }) as StoredGeneralCheque);
  const newest = { id: "new", chequebookId: "cb", chequeNumber: 121 } as StoredGeneralCheque;

  it.each([
    {
      name: "a cheque saved after page 3 is answered and before page 2",
      disturb: async (host: ReturnType<typeof heldPages>) => {
        await host.answer(3);
        host.write((cheques) => [newest, ...cheques]);
        await host.answer(2);
      },
    },
    {
      name: "a cheque deleted from page 1 before pages 2 and 3 are answered",
      disturb: async (host: ReturnType<typeof heldPages>) => {
        host.write((cheques) => cheques.filter((each) => each.id !== "g10"));
        await host.answer(3, 2);
      },
    },
    {
      name: "an edited cheque moving from page 2 to the head while pages 2 and 3 are read",
      disturb: async (host: ReturnType<typeof heldPages>) => {
        host.write((cheques) => [cheques[99], ...cheques.filter((_, index) => index !== 99)]);
        await host.answer(2, 3);
      },
    },
  ])("reads the pages again after $name, so no used number is lost", async ({ disturb }) => {
    const host = heldPages(bookOf120());
    const all = listAllChequesOf("cb", host.listPage);
    await host.answer(1);
    await disturb(host);
    // The second pass meets no write, pages answered out of order.
    await host.answer(1);
    await host.answer(3, 2);
    const read = await all;
    expect(read.map((each) => each.id).sort()).toEqual(host.stored().map((each) => each.id).sort());
    expect(suggestChequeNumber(range(1, 1000), usedChequeNumbers(read, null))).toBe(501);
  });

  it("stops after a few passes while writes never let up, with every cheque of the last pass once", async () => {
    const host = heldPages(bookOf120());
    const all = listAllChequesOf("cb", host.listPage);
    for (let pass = 0; pass < 3; pass += 1) {
      await host.answer(1);
      host.write((cheques) => [{ ...newest, id: `new-${pass}` }, ...cheques]);
      await host.answer(2, 3);
    }
    const read = await all;
    expect(new Set(read.map((each) => each.id)).size).toBe(read.length);
    expect(read.map((each) => each.id)).toContain("g99");
  });

  it.each([
    { own: { startingChequeNumber: 100, endingChequeNumber: 110 }, listed: undefined, expected: range(100, 110) },
    // A chequebook made from a saved cheque has no numbers: the listed chequebook's count.
    { own: { startingChequeNumber: null, endingChequeNumber: null }, listed: { startingChequeNumber: 5, endingChequeNumber: 9 }, expected: range(5, 9) },
    { own: {}, listed: undefined, expected: null },
    { own: { startingChequeNumber: 10, endingChequeNumber: 9 }, listed: undefined, expected: null },
    { own: { startingChequeNumber: 1.5, endingChequeNumber: 9 }, listed: undefined, expected: null },
    { own: { startingChequeNumber: "1", endingChequeNumber: 9 }, listed: undefined, expected: null },
  ])("range of $own (listed $listed)", ({ own, listed, expected }) => {
    expect(chequeNumberRange(own, listed)).toEqual(expected);
  });

  it.each([
    { chosen: "105", expected: 105 },
    { chosen: "", expected: null },
    { chosen: "99", expected: null },
    { chosen: "111", expected: null },
    { chosen: "100.5", expected: null },
  ])("chosen $chosen in 100-110 saves as $expected", ({ chosen, expected }) => {
    expect(chosenChequeNumber(chosen, range(100, 110))).toBe(expected);
  });

  it("lists a huge range without building it, and searches it by digits", () => {
    const all = numberChoices(range(1, 100_000), "");
    expect([all.count, all.at(0), all.at(99_999)]).toEqual([100_000, 1, 100_000]);
    // 9999, x9999 for x = 1..9, and 99990..99998.
    const found = numberChoices(range(1, 100_000), " 9999");
    expect([found.count, found.at(0), found.at(found.count - 1)]).toEqual([19, 9999, 99999]);
    expect(listWindow(3600, 288, 36, 100_001)).toEqual({ first: 95, last: 113 });
    expect(listWindow(0, 288, 36, 3)).toEqual({ first: 0, last: 3 });
  });
});

describe("totals and rows", () => {
  it.each([
    { amounts: ["1,000.50", "250"], places: 2, expected: "1,250.50" },
    { amounts: ["", ""], places: 2, expected: "0.00" },
    { amounts: ["12.345", "n/a"], places: 2, expected: "12.34" },
    { amounts: ["999,999,999,999,999.99", "0.01"], places: 2, expected: "1,000,000,000,000,000.00" },
    { amounts: ["1.5", "2"], places: 0, expected: "3" },
    { amounts: ["0.0001", "0.0002"], places: 4, expected: "0.0003" },
  ])("$amounts at $places decimals total $expected", ({ amounts, places, expected }) => {
    expect(totalOf(amounts.map((amount) => row({ amount })), places)).toBe(expected);
  });

  it("saves only rows with something in them, each under its saved id or its client id", () => {
    const rows = [row({ id: "saved-1", docNo: "INV-1", amount: "10" }), row({ docNo: "  " }), row({ description: "Chairs" })];
    const details = paymentDetailsOf(rows);
    expect(details).toEqual([
      { id: "saved-1", docNo: "INV-1", date: "", refNo: "", description: "", amount: "10" },
      { id: rows[2].clientId, docNo: "", date: "", refNo: "", description: "Chairs", amount: "" },
    ]);
    expect(rows[2].clientId).toMatch(/^payment-detail-\d+$/);
  });

  it("replaces the rows by imported details, each a new row, and by one empty row when none came", () => {
    const imported = rowsFromImport([
      { docNo: "INV-1001", date: "15/05/2026", refNo: "REF-9001", description: "Office supplies", amount: "1,250.00" },
      { docNo: "INV-1002", date: "", refNo: "", description: "", amount: "820.50" },
    ]);
    expect(imported.map(({ id, docNo, amount }) => [id, docNo, amount])).toEqual([
      ["", "INV-1001", "1,250.00"],
      ["", "INV-1002", "820.50"],
    ]);
    expect(new Set(imported.map((each) => each.clientId)).size).toBe(2);
    expect(totalOf(imported, 2)).toBe("2,070.50");
    expect(rowsFromImport([]).map((each) => paymentDetailsOf([each]))).toEqual([[]]);
  });

  it("loads saved details as rows, and one empty row when there are none", () => {
    const loaded = rowsFromDetails([{ id: "d1", docNo: "A", amount: "5.00" }, { id: "", refNo: "R" }, "junk"]);
    expect(loaded.map((each) => [each.clientId.startsWith("payment-detail-") ? "new" : each.clientId, each.docNo, each.refNo])).toEqual([
      ["d1", "A", ""],
      ["new", "", "R"],
    ]);
    for (const none of [[], null, "x"]) {
      expect(rowsFromDetails(none).map(({ docNo, amount }) => [docNo, amount])).toEqual([["", ""]]);
    }
  });
});

describe("the bodies sent", () => {
  const template = { id: "t1", name: "Leaf", currency: "AED", decimalPlaces: 2, fields: [] } as unknown as ChequeTemplate;
  const bank = { id: "b1", name: "Harbour Bank" };
  const payees: Payee[] = [{ id: "p1", name: "Dana Stone", phone: null, address: null, createdAt: "", updatedAt: "" }];
  const context = { chequebook: { id: "cb-1", bank }, template, payees, range: range(100, 110) };

  it("writes a new cheque in order, totalled, trimmed and with its saved payee", () => {
    const form = {
      ...newChequeForm(new Date(2026, 4, 7)),
      payee: "  Dana   Stone ",
      voucherNo: " 0042 ",
      memo: "Rent",
      chosenNumber: "104",
      rows: [row({ id: "", clientId: "payment-detail-9", docNo: "INV-1", amount: "1,000.50" }), row({ amount: "250" }), row({})],
    };
    const body = chequeSaveBody(form, context);
    expect(Object.keys(body)).toEqual([
      "chequebookId", "chequeNumber", "voucherNo", "bank", "template", "payeeId", "payee", "payeeName",
      "crossing", "amount", "memo", "issueDate", "chequeDate", "status", "paymentDetails",
    ]);
    expect(body).toMatchObject({
      chequebookId: "cb-1",
      chequeNumber: 104,
      voucherNo: "0042",
      bank,
      template,
      payeeId: "p1",
      payee: "Dana Stone",
      payeeName: "Dana Stone", // no name typed: the payee prints
      crossing: "no_crossing",
      amount: "1,250.50",
      issueDate: "07/05/2026",
      chequeDate: "07/05/2026",
      status: "Issued",
    });
    expect(body.paymentDetails.map((detail) => detail.id)).toEqual(["payment-detail-9", form.rows[1].clientId]);
  });

  it("updates a loaded cheque under its id, keeping its status, and matches payees with their exact case", () => {
    const stored = {
      id: "g-7",
      chequebookId: "cb-1",
      chequeNumber: 120,
      voucherNo: null,
      bank,
      template,
      payee: "dana stone",
      payeeName: "D. Stone",
      status: "Delivered",
      issueDate: "01/05/2026",
      chequeDate: "02/05/2026",
      paymentDetails: [],
    } as unknown as StoredGeneralCheque;
    const body = chequeSaveBody(formFromCheque(stored), context);
    expect(body).toMatchObject({ id: "g-7", payeeId: null, payeeName: "D. Stone", status: "Delivered", voucherNo: "", paymentDetails: [] });
    // 120 is outside this chequebook's range now: sent as no number.
    expect(body.chequeNumber).toBeNull();
  });

  it("changes only the status, sends no timestamps and fills missing numbers with null", () => {
    const stored = {
      id: "g-1",
      chequebookId: "cb-1",
      bank,
      template,
      payee: "Ann",
      amount: "5.00",
      status: "Issued",
      createdAt: "2026-05-01T09:00:00+00:00",
      updatedAt: "2026-05-01T09:00:00+00:00",
      paymentDetails: [{ id: "d", docNo: "A", date: "", refNo: "", description: "", amount: "5.00" }],
    } as StoredGeneralCheque;
    const body = statusChangeBody(stored, "Honored");
    expect(body).toMatchObject({ id: "g-1", status: "Honored", chequeNumber: null, voucherNo: null, amount: "5.00", paymentDetails: stored.paymentDetails });
    expect(body).not.toHaveProperty("createdAt");
    expect(body).not.toHaveProperty("updatedAt");
  });
});

describe("statuses", () => {
  it.each([
    ["Honored", "Honored"],
    ["Dishonored", "Dishonored"],
    ["honored", "Issued"],
    ["Paid", "Issued"],
    [undefined, "Issued"],
    [7, "Issued"],
  ])("%s reads as %s", (stored, shown) => {
    expect(normalizeChequeStatus(stored)).toBe(shown);
  });

  it("gives each status its own colour, and an unknown one a neutral style of its own", () => {
    const families = Object.values(statusStyles).map((style) => /bg-(\w+)-/.exec(style.badge)?.[1]);
    expect(families).toEqual(["slate", "sky", "violet", "emerald", "rose", "amber"]);
    for (const style of Object.values(statusStyles)) {
      expect([style.row, style.icon].every((classes) => classes.includes(/bg-(\w+)-/.exec(style.badge)![1]))).toBe(true);
    }
    for (const other of ["Bounced", "issued", undefined]) {
      expect(Object.values(statusStyles)).not.toContain(statusStyle(other));
    }
  });
});
