import { expect, it } from "vitest";
import { chequeSampleRows, currencyError } from "./cheque-import.ts";
import { paymentDetailSampleRows } from "./payment-detail-import.ts";
import { readSpreadsheetFile, type ImportKind } from "./read-spreadsheet.ts";
import { sampleCsvText } from "./sample-template.ts";
import { csvFile, dateCell, workbookFile, type WorkbookType } from "./testing/sheet-files.ts";
import { describeInTimeZones } from "./testing/time-zones.ts";

const bookTypes: WorkbookType[] = ["xlsx", "xlsm", "xls", "ods"];
const header = ["Date", "Amount", "Payee"];
const sheet = (rows: unknown[][], name = "Cheques") => [{ name, rows }];
const lines = (...rows: string[]) => rows.join("\n");

type Case = {
  name: string;
  kind?: ImportKind;
  file: { fileName: string; bytes: Uint8Array };
  decimalPlaces?: number;
  errors?: string[];
  data?: Record<string, unknown>;
};

const chequeCases: Case[] = [
  {
    name: "CSV cells stay text: day first, decimals and plus signs kept",
    file: csvFile(lines("Date,Amount,Payee,Contact No", '05/06/2026,1250.00,"Doe, John",+971500000000')),
    data: { contactNo: "+971500000000", cheques: [{ date: "05/06/2026", amount: "1,250.00", payee: "Doe, John", crossing: "no_crossing", memo: "" }] },
  },
  {
    name: "a missing payee column is named alone",
    file: csvFile(lines("Date,Amount,Beneficiary Name", "05/06/2026,1,X")),
    errors: ["Missing required column: Payee."],
  },
  {
    name: "missing date and amount columns are named together, and no row is examined",
    file: csvFile(lines("Payee,Crossing", ",Crossed")),
    errors: ["Missing required columns: Date, Amount."],
  },
  {
    name: "aliases match in any letter case and punctuation",
    file: csvFile(lines("CHEQUE DATE,check_amount,Issued-To", "1/2/2026,5,X")),
    data: { chequeCount: 1, cheques: [{ date: "01/02/2026", amount: "5", payee: "X", crossing: "no_crossing", memo: "" }] },
  },
  {
    name: "the column further right gives the memo; a repeated header is no column",
    file: csvFile(lines("Date,Amount,Payee,Memo,Remarks,Payee", "1/2/2026,5,X,left,right,other")),
    data: { memo: "right", cheques: [{ date: "01/02/2026", amount: "5", payee: "X", crossing: "no_crossing", memo: "right" }] },
  },
  {
    name: "blank lines are skipped and not counted",
    file: csvFile(lines("Date,Amount,Payee", "1/2/2026,5,X", ",,", "  , ,", "bad,5,X")),
    errors: ["Row 3: Date must be a valid date."],
  },
  {
    name: "every row error in row order, and within a row date, amount, payee, crossing",
    file: csvFile(lines("Date,Amount,Payee,Crossing", "31/04/2026,n/a, ,Crossed", "1/2/2026,5,X,None", "2026-02-30,-5,Y,Bearer")),
    errors: [
      "Row 2: Date must be a valid date.",
      "Row 2: Amount must be a valid number with up to 2 decimal places.",
      "Row 2: Payee is required.",
      "Row 2: Crossing must be blank, None, A/C Payee, or Non Negotiable.",
      "Row 4: Date must be a valid date.",
      "Row 4: Amount -5 is a credit; only payments can be imported.",
      "Row 4: Crossing must be blank, None, A/C Payee, or Non Negotiable.",
    ],
  },
  {
    name: "credits in any notation are refused by name",
    file: csvFile(lines("Date,Amount,Payee", '1/2/2026,"(1,250.00)",X', '1/2/2026,"1,250.00 CR",X', '1/2/2026,"1,250.00CR",X', "1/2/2026,-500.00,X")),
    errors: [
      "Row 2: Amount (1,250.00) is a credit; only payments can be imported.",
      "Row 3: Amount 1,250.00 CR is a credit; only payments can be imported.",
      "Row 4: Amount 1,250.00CR is a credit; only payments can be imported.",
      "Row 5: Amount -500.00 is a credit; only payments can be imported.",
    ],
  },
  {
    name: "the amount error is singular at one decimal place",
    file: csvFile(lines("Date,Amount,Payee", "1/2/2026,,X")),
    decimalPlaces: 1,
    errors: ["Row 2: Amount must be a valid number with up to 1 decimal place."],
  },
  {
    name: "the first row's decimal places apply to every amount",
    file: csvFile(lines("Date,Amount,Payee,Decimals", "1/2/2026,1.23456,X,3", "2/2/2026,7,Y,1")),
    data: { decimalPlaces: 3, cheques: [expect.objectContaining({ amount: "1.234" }), expect.objectContaining({ amount: "7" })] },
  },
  {
    name: "a blank first-row decimal places cell refuses the file",
    file: csvFile(lines("Date,Amount,Payee,Decimal Places", "1/2/2026,1,X,", "2/2/2026,7,Y,2")),
    errors: ["Decimal Places must be a whole number between 0 and 4."],
  },
  {
    name: "the currency is trimmed and upper-cased",
    file: csvFile(lines("Date,Amount,Payee,Currency", "1/2/2026,1,X, usd ")),
    data: { currencyCode: "USD" },
  },
  {
    name: "an unknown currency refuses the file",
    file: csvFile(lines("Date,Amount,Payee,Currency Code", "1/2/2026,1,X,JPY")),
    errors: [currencyError],
  },
  {
    name: "more rows than a schedule holds refuse the file",
    file: csvFile(lines("Date,Amount,Payee", ...Array.from({ length: 1001 }, () => "1/2/2026,1,X"))),
    errors: ["A schedule holds at most 1,000 cheques; this file has 1,001 cheque rows."],
  },
  {
    name: "a TSV file splits on tabs only",
    file: csvFile(lines("Date\tAmount\tPayee", "1/2/2026\t1,250.50\tDoe, John"), "import.tsv"),
    data: { cheques: [{ date: "01/02/2026", amount: "1,250.50", payee: "Doe, John", crossing: "no_crossing", memo: "" }] },
  },
  {
    name: "a text file from an old Windows program keeps its accents",
    file: { fileName: "import.csv", bytes: Uint8Array.from([...new TextEncoder().encode(lines(header.join(","), "1/2/2026,1,Jos")), 0xe9]) },
    data: { cheques: [expect.objectContaining({ payee: "Jos\u00e9" })] },
  },
  {
    name: "a header row alone is no populated sheet",
    file: csvFile(lines("Date,Amount,Payee", ",,")),
    errors: ["No populated worksheet was found in the selected file."],
  },
  {
    name: "an empty first sheet is passed over for the next",
    file: workbookFile("xlsx", [
      { name: "Notes", rows: [] },
      { name: "Blank", rows: [header, ["", " "]] },
      { name: "March", rows: [header, ["1/3/2026", 5, "X"]] },
    ]),
    data: { sheetName: "March", chequeCount: 1 },
  },
  {
    name: "a damaged workbook reports the reader's own message",
    file: { fileName: "import.xlsx", bytes: Uint8Array.from([0x50, 0x4b, 0x03, 0x04, 1, 2, 3]) },
    errors: ["Unsupported ZIP file"],
  },
];

const paymentCases: Case[] = [
  {
    name: "Invoice No, Value and Remarks fill document, amount and description",
    file: csvFile(lines("INVOICE_NO,value,Re-marks", "INV-7,12.345,Rent")),
    data: { paymentDetails: [{ docNo: "INV-7", date: "", refNo: "", description: "Rent", amount: "12.34" }] },
  },
  {
    name: "without an amount column only that is reported",
    file: csvFile(lines("Doc No,Date", "X,31/02/2026")),
    errors: ["Missing required column: Amount."],
  },
  {
    name: "row errors are numbered from 2, the amount before the date",
    file: csvFile(lines("Amount,Date", "5,1/1/2026", "n/a,31/02/2026", ",")),
    errors: ["Row 3: Amount must be a valid number with up to 2 decimal places.", "Row 3: Date must be a valid date."],
  },
  {
    name: "a blank or spaces-only date imports empty; a voucher number after the first row is ignored",
    file: csvFile(lines("Amount,Date,Voucher No", "5,,", "6,   ,PV-9")),
    data: { voucherNo: "", detailCount: 2, paymentDetails: [expect.objectContaining({ date: "" }), expect.objectContaining({ date: "" })] },
  },
  {
    name: "a negative number cell is refused as a credit",
    file: workbookFile("xlsx", sheet([["Amount"], [120], [-500]])),
    errors: ["Row 3: Amount -500 is a credit; only payments can be imported."],
  },
  {
    name: "a date that is not a day refuses the file",
    file: csvFile(lines("Amount,Date", "5,31/02/2026")),
    decimalPlaces: 1,
    errors: ["Row 2: Date must be a valid date."],
  },
];

describeInTimeZones("whole files", () => {
  it.each(bookTypes)("the cheque sample comes back whole from CSV and from %s", (bookType) => {
    const fromCsv = readSpreadsheetFile("cheques", csvFile(sampleCsvText(chequeSampleRows)), 2);
    const fromBook = readSpreadsheetFile("cheques", workbookFile(bookType, sheet(chequeSampleRows.map((row) => [...row]))), 2);
    const cheque = { payee: "John Doe", amount: "1,250.00", crossing: "A/C Payee" };
    expect(fromCsv).toEqual({
      fileName: "import.csv",
      errors: [],
      data: {
        sheetName: "Sheet1",
        chequeCount: 2,
        voucherNo: "PV-1001",
        customer: "John Doe",
        unit: "A-102",
        contactNo: "+971500000000",
        propertyRef: "Marina Tower",
        memo: "May rent",
        currencyCode: "AED",
        decimalPlaces: 2,
        cheques: [
          { ...cheque, date: "15/05/2026", memo: "May rent" },
          { ...cheque, date: "15/06/2026", memo: "June rent" },
        ],
      },
    });
    expect(fromBook.data).toEqual({ ...fromCsv.data, sheetName: "Cheques" });
  });

  it.each(bookTypes)("the payment-detail sample comes back whole from CSV and from %s", (bookType) => {
    const fromCsv = readSpreadsheetFile("payment-details", csvFile(sampleCsvText(paymentDetailSampleRows)), 2);
    const rows = paymentDetailSampleRows.map((row) => [...row]);
    const fromBook = readSpreadsheetFile("payment-details", workbookFile(bookType, sheet(rows, "Invoices")), 2);
    expect(fromCsv.errors).toEqual([]);
    expect(fromCsv.data).toEqual({
      sheetName: "Sheet1",
      detailCount: 2,
      voucherNo: "PV-1001",
      paymentDetails: [
        { docNo: "INV-1001", date: "15/05/2026", refNo: "REF-9001", description: "Office supplies", amount: "1,250.00" },
        { docNo: "INV-1002", date: "17/05/2026", refNo: "REF-9002", description: "Consulting fees", amount: "820.50" },
      ],
    });
    expect(fromBook.data).toEqual({ ...fromCsv.data, sheetName: "Invoices" });
  });

  it.each(bookTypes)("%s date cells keep their day, also late in the evening", (bookType) => {
    const rows = [header, [dateCell(2026, 6, 5, 0.99), 100, "A"], [dateCell(2028, 2, 29), 100, "B"], [46178, 100, "C"]];
    const result = readSpreadsheetFile("cheques", workbookFile(bookType, sheet(rows)), 2);
    expect(result.data?.cheques.map(({ date }) => date)).toEqual(["05/06/2026", "29/02/2028", "05/06/2026"]);
  });

  // Formula results are stored as their binary value; each must import as the sheet shows it.
  it.each(bookTypes)("%s computed amounts import as the sheet shows them, in both imports", (bookType) => {
    const computed = [57.3 * 3, 4.35 * 100, 8.2 - 0.2, 1.15 * 3, 0.1 + 0.2];
    const shown = ["171.9", "435", "8", "3.45", "0.3"];
    const cheques = readSpreadsheetFile("cheques", workbookFile(bookType, sheet([header, ...computed.map((v) => ["1/2/2026", v, "X"])])), 2);
    expect(cheques.data?.cheques.map(({ amount }) => amount)).toEqual(shown);
    const details = readSpreadsheetFile("payment-details", workbookFile(bookType, sheet([["Amount"], ...computed.map((v) => [v])])), 2);
    expect(details.data?.paymentDetails.map(({ amount }) => amount)).toEqual(shown);
  });

  it.each([
    ...chequeCases.map((c) => ({ ...c, kind: "cheques" as const })),
    ...paymentCases.map((c) => ({ ...c, kind: "payment-details" as const })),
  ])("$kind: $name", ({ kind, file, decimalPlaces = 2, errors, data }) => {
    const result = readSpreadsheetFile(kind, file, decimalPlaces);
    if (errors) {
      expect(result).toEqual({ fileName: file.fileName, errors, data: null });
    } else {
      expect(result.errors).toEqual([]);
      expect(result.data).toMatchObject(data!);
    }
  });
});
