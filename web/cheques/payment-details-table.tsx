// The invoices a general cheque pays, one editable row each, with their total.
import { Plus, Trash2 } from "lucide-react";
import { DatePicker } from "../app/widgets/date-picker.tsx";
import { Button } from "../app/ui/button.tsx";
import { Input } from "../app/ui/input.tsx";
import { Table, TableBody, TableCell, TableFooter, TableHead, TableHeader, TableRow } from "../app/ui/table.tsx";
import { formatAmountInput } from "../app/cheque-maths/money.ts";
import { newPaymentDetailRow, type PaymentDetailRow } from "./general-cheque-model.ts";

type RowText = "docNo" | "date" | "refNo" | "description" | "amount";

export function PaymentDetailsTable({
  rows,
  decimalPlaces,
  total,
  onChange,
}: {
  rows: PaymentDetailRow[];
  decimalPlaces: number;
  total: string;
  onChange: (rows: PaymentDetailRow[]) => void;
}) {
  const edit = (clientId: string, member: RowText, text: string) =>
    onChange(rows.map((row) => (row.clientId === clientId ? { ...row, [member]: text } : row)));
  // The last row is never removed, only emptied.
  const remove = (clientId: string) => {
    const left = rows.filter((row) => row.clientId !== clientId);
    onChange(left.length > 0 ? left : [newPaymentDetailRow()]);
  };

  return (
    <section aria-label="Payment details" className="flex flex-col gap-3 rounded-[1.75rem] border border-theme-100/80 bg-white/80 p-4">
      <Table>
        <TableHeader>
          <TableRow>
            <TableHead>Doc No</TableHead>
            <TableHead className="w-40">Date</TableHead>
            <TableHead>Ref No</TableHead>
            <TableHead>Description</TableHead>
            <TableHead className="w-36 text-right">Amount</TableHead>
            <TableHead className="w-16">Action</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          {rows.map((row, index) => (
            <TableRow key={row.clientId} data-slot="payment-detail-row">
              <TableCell>
                <Input
                  aria-label={`Doc No ${index + 1}`}
                  placeholder="Enter document number"
                  value={row.docNo}
                  onChange={(event) => edit(row.clientId, "docNo", event.target.value)}
                />
              </TableCell>
              <TableCell>
                <DatePicker value={row.date} onChange={(date) => edit(row.clientId, "date", date)} />
              </TableCell>
              <TableCell>
                <Input
                  aria-label={`Ref No ${index + 1}`}
                  placeholder="Enter reference number"
                  value={row.refNo}
                  onChange={(event) => edit(row.clientId, "refNo", event.target.value)}
                />
              </TableCell>
              <TableCell>
                <textarea
                  aria-label={`Description ${index + 1}`}
                  placeholder="Enter description"
                  rows={1}
                  value={row.description}
                  onChange={(event) => edit(row.clientId, "description", event.target.value)}
                  className="field-sizing-content min-h-9 w-full min-w-40 resize-none rounded-3xl border border-transparent bg-input/50 px-3 py-2 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/30"
                />
              </TableCell>
              <TableCell>
                <Input
                  aria-label={`Amount ${index + 1}`}
                  placeholder="0.00"
                  inputMode="decimal"
                  className="text-right"
                  value={row.amount}
                  onChange={(event) => edit(row.clientId, "amount", formatAmountInput(event.target.value, decimalPlaces))}
                />
              </TableCell>
              <TableCell>
                <Button type="button" variant="ghost" size="icon-sm" aria-label="Delete row" onClick={() => remove(row.clientId)}>
                  <Trash2 aria-hidden />
                </Button>
              </TableCell>
            </TableRow>
          ))}
        </TableBody>
        <TableFooter>
          <TableRow>
            <TableCell colSpan={4}>
              <Button type="button" variant="outline" size="sm" onClick={() => onChange([...rows, newPaymentDetailRow()])}>
                <Plus aria-hidden />
                Add row
              </Button>
            </TableCell>
            <TableCell className="text-right" colSpan={2}>
              <span className="mr-3 text-muted-foreground">Total amount</span>
              <output aria-label="Total amount" className="font-semibold tabular-nums">
                {total}
              </output>
            </TableCell>
          </TableRow>
        </TableFooter>
      </Table>
    </section>
  );
}
