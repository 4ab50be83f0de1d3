// The job's cheques, one row each: every cheque's own payee, date, crossing, memo and
// amount, which of its fields print, its preview, and its printing.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { PayeeCombobox } from "../app/widgets/payee-combobox.tsx";
import { filterPayees, findSavedPayee, normalizeName } from "../app/common/names.ts";
import type { Payee } from "../app/common/records.ts";
import { DatePicker } from "../app/widgets/date-picker.tsx";
import { Button } from "../app/ui/button.tsx";
import { Checkbox } from "../app/ui/checkbox.tsx";
import { cn } from "../app/ui/cn.ts";
import { CrossingSelect } from "../app/ui/crossing-select.tsx";
import { Input } from "../app/ui/input.tsx";
import type { DrawingTemplate, FieldVisibility } from "../printing/cheque-fields.ts";
import { noCrossing } from "../app/cheque-maths/crossing-options.ts";
import type { GeneratedCheque } from "../app/cheque-maths/schedules.ts";
import type { ChequeFieldVisibility } from "./cheque-job-record.ts";
import { ChequePreviewCell, previewHeightPx, tableScrollContainerSelector } from "./cheque-preview-cell.tsx";
import { rowWindow, useVisibleBand } from "./row-window.ts";
import { draggedWidth, jobTableColumns, type ColumnDrag, type JobTableColumn } from "./job-table-columns.ts";

export interface ChequeJobTableProps {
  template: DrawingTemplate;
  cheques: GeneratedCheque[];
  payees: Payee[];
  printedChequeIds: string[];
  chequePrintableFieldVisibility: ChequeFieldVisibility;
  hasCrossingField: boolean;
  hasMemoField: boolean;
  onSavePayee: (values: { name: string }) => Promise<boolean>;
  onTogglePrintableField: (id: string, keys: readonly string[]) => void;
  onTogglePrintableFieldForAll: (keys: readonly string[]) => void;
  isPrintableFieldChecked: (id: string, keys: readonly string[]) => boolean;
  isPrintableFieldCheckedForAll: (keys: readonly string[]) => boolean;
  onPrintCheque: (id: string) => void;
  onSetPrinted: (id: string, printed: boolean) => void;
  onReprintCheque: (id: string) => void;
  onUpdateChequePayee: (id: string, payee: string) => void;
  onUpdateChequeDate: (id: string, date: string) => void;
  onUpdateChequeCrossing: (id: string, crossing: string) => void;
  onUpdateChequeAmount: (id: string, amount: string) => void;
  onUpdateChequeMemo: (id: string, memo: string) => void;
}

type RowCallbacks = Pick<
  ChequeJobTableProps,
  | "onSavePayee"
  | "onTogglePrintableField"
  | "onPrintCheque"
  | "onSetPrinted"
  | "onReprintCheque"
  | "onUpdateChequePayee"
  | "onUpdateChequeDate"
  | "onUpdateChequeCrossing"
  | "onUpdateChequeAmount"
  | "onUpdateChequeMemo"
>;

// Every row has this height (its inputs and padding), and a preview row its area's; the
// rows drawn are worked out from them.
const rowHeight = 53;
const previewRowHeight = previewHeightPx + 17;
const overscan = 8;
const initialBandHeight = 1200;

const pinnedClass = (column: JobTableColumn) =>
  column.pinned === "left" ? "sticky left-0 z-10 bg-white" : column.pinned === "right" ? "sticky right-0 z-10 bg-white" : "";

/** Shown checked only when the field prints and has something to print. */
const crossingChecked = (cheque: GeneratedCheque, shown: boolean) => shown && cheque.crossing !== noCrossing;
const memoChecked = (cheque: GeneratedCheque, shown: boolean) => shown && cheque.memo.trim() !== "";

function wordsOf(cheque: GeneratedCheque): string {
  return [cheque.amountWordsLine1, cheque.amountWordsLine2].filter((line) => line !== "").join(" ") || "—";
}

interface RowProps extends RowCallbacks {
  template: DrawingTemplate;
  columns: JobTableColumn[];
  cheque: GeneratedCheque;
  payees: Payee[];
  printed: boolean;
  visibility: FieldVisibility | undefined;
  isChecked: (id: string, keys: readonly string[]) => boolean;
  expanded: boolean;
  onToggleExpanded: (id: string) => void;
  payeeOpen: boolean;
  setPayeeOpenRow: (id: string, open: SetStateAction<boolean>) => void;
  payeeQuery: string;
  setPayeeQuery: (query: string) => void;
}

function sameRow(before: RowProps, after: RowProps): boolean {
  const keys = Object.keys(after) as (keyof RowProps)[];
  return keys.every((key) => {
    if (key === "cheque") {
      const a = before.cheque;
      const b = after.cheque;
      return (Object.keys(b) as (keyof GeneratedCheque)[]).every((member) => a[member] === b[member]);
    }
    // The shared query matters only to the row whose picker is open.
    if (key === "payeeQuery") return !after.payeeOpen || before.payeeQuery === after.payeeQuery;
    // The checker changes with any cheque's visibility; this row's own map is compared instead.
    if (key === "isChecked") return true;
    return before[key] === after[key];
  });
}

const ChequeRow = memo(function ChequeRow({
  template,
  columns,
  cheque,
  payees,
  printed,
  visibility,
  isChecked,
  expanded,
  onToggleExpanded,
  payeeOpen,
  setPayeeOpenRow,
  payeeQuery,
  setPayeeQuery,
  ...on
}: RowProps) {
  const id = cheque.id;
  const normalizedPayee = normalizeName(cheque.payee);
  const setOpen: Dispatch<SetStateAction<boolean>> = (open) => setPayeeOpenRow(id, open);
  const fieldBox = (column: JobTableColumn, checked: boolean) => (
    <Checkbox
      aria-label={`Print ${column.label.toLowerCase()} on cheque ${cheque.number}`}
      checked={checked}
      onCheckedChange={() => on.onTogglePrintableField(id, column.fieldKeys)}
    />
  );

  const cell = (column: JobTableColumn) => {
    const shown = isChecked(id, column.fieldKeys);
    switch (column.id) {
      case "number":
        return <span className="font-medium tabular-nums">{cheque.number}</span>;
      case "payee":
        return (
          <div className="flex items-center gap-2">
            {fieldBox(column, shown)}
            <div className="min-w-0 flex-1">
              <PayeeCombobox
                payees={payees}
                filteredPayees={payeeOpen ? filterPayees(payees, payeeQuery) : payees}
                hideChevron
                isOpen={payeeOpen}
                setIsOpen={setOpen}
                normalizedPayee={normalizedPayee}
                payeeQuery={payeeOpen ? payeeQuery : ""}
                setPayeeQuery={setPayeeQuery}
                selectedSavedPayeeId={findSavedPayee(payees, normalizedPayee)?.id ?? ""}
                setPayee={(name) => on.onUpdateChequePayee(id, name)}
                onSavePayee={on.onSavePayee}
              />
            </div>
          </div>
        );
      case "date":
        return (
          <div className="flex items-center gap-2">
            {fieldBox(column, shown)}
            <DatePicker value={cheque.date} hideIcon onChange={(date) => on.onUpdateChequeDate(id, date)} />
          </div>
        );
      case "crossing":
        return (
          <div className="flex items-center gap-2">
            {fieldBox(column, crossingChecked(cheque, shown))}
            <div className="min-w-0 flex-1">
              <CrossingSelect
                value={cheque.crossing}
                hideChevron
                onChange={(crossing) => on.onUpdateChequeCrossing(id, crossing)}
                triggerClassName="w-full"
              />
            </div>
          </div>
        );
      case "memo":
        return (
          <div className="flex items-center gap-2">
            {fieldBox(column, memoChecked(cheque, shown))}
            <Input
              aria-label={`Memo of cheque ${cheque.number}`}
              placeholder="None"
              value={cheque.memo}
              onChange={(event) => on.onUpdateChequeMemo(id, event.target.value)}
            />
          </div>
        );
      case "amount":
        return (
          <div className="flex items-center gap-2">
            {fieldBox(column, shown)}
            <Input
              aria-label={`Amount of cheque ${cheque.number}`}
              inputMode="decimal"
              placeholder="Amount"
              value={cheque.amount}
              onChange={(event) => on.onUpdateChequeAmount(id, event.target.value)}
            />
          </div>
        );
      case "words":
        return (
          <label className="flex min-w-0 items-center gap-2">
            <Checkbox checked={shown} onCheckedChange={() => on.onTogglePrintableField(id, column.fieldKeys)} />
            <span className="truncate">{wordsOf(cheque)}</span>
          </label>
        );
      default:
        return (
          <div className="flex items-center gap-1.5">
            <Button type="button" size="sm" variant="ghost" aria-expanded={expanded} onClick={() => onToggleExpanded(id)}>
              {expanded ? "Hide" : "View"}
            </Button>
            <Button
              type="button"
              size="sm"
              variant="outline"
              onClick={() => (printed ? on.onReprintCheque(id) : on.onPrintCheque(id))}
            >
              {printed ? "Reprint" : "Print"}
            </Button>
            <Checkbox
              aria-label={`Cheque ${cheque.number} printed`}
              checked={printed}
              onCheckedChange={(checked) => on.onSetPrinted(id, checked === true)}
              className="size-6 rounded-md data-checked:border-emerald-600 data-checked:bg-emerald-600 data-checked:text-white [&_svg]:size-5"
            />
          </div>
        );
    }
  };

  return (
    <>
      <tr
        data-slot="table-row"
        data-cheque-id={id}
        aria-rowindex={cheque.number + 1}
        className="border-b hover:bg-muted/30"
        style={{ height: rowHeight }}
      >
        {columns.map((column) => (
          <td key={column.id} data-slot="table-cell" className={cn("overflow-hidden p-2 align-middle", pinnedClass(column))}>
            {cell(column)}
          </td>
        ))}
      </tr>
      {expanded ? (
        <tr data-slot="cheque-preview-row" className="border-b">
          <td colSpan={columns.length} className="p-0">
            <ChequePreviewCell template={template} cheque={cheque} printableFieldVisibility={visibility} />
          </td>
        </tr>
      ) : null}
    </>
  );
}, sameRow);

export function ChequeJobTable({
  template,
  cheques,
  payees,
  printedChequeIds,
  chequePrintableFieldVisibility,
  hasCrossingField,
  hasMemoField,
  onTogglePrintableFieldForAll,
  isPrintableFieldChecked,
  isPrintableFieldCheckedForAll,
  ...rowCallbacks
}: ChequeJobTableProps) {
  const columns = useMemo(() => jobTableColumns(hasCrossingField, hasMemoField), [hasCrossingField, hasMemoField]);
  const [widths, setWidths] = useState<Record<string, number>>({});
  const [drag, setDrag] = useState<ColumnDrag | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [payeeRow, setPayeeRow] = useState<string | null>(null);
  const [payeeQuery, setPayeeQuery] = useState("");

  const widthOf = (column: JobTableColumn) => widths[column.id] ?? column.width;

  useEffect(() => {
    if (!drag) return;
    const column = columns.find((candidate) => candidate.id === drag.columnId);
    const minWidth = column?.minWidth ?? 0;
    const move = (event: PointerEvent) =>
      setWidths((current) => ({ ...current, [drag.columnId]: draggedWidth(drag, minWidth, event.clientX) }));
    const end = () => setDrag(null);
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
    };
  }, [drag, columns]);

  const toggleExpanded = useCallback((id: string) => {
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  // One picker open at a time; closing it clears the shared search.
  const setPayeeOpenRow = useCallback((id: string, open: SetStateAction<boolean>) => {
    setPayeeRow((current) => {
      const next = typeof open === "function" ? open(current === id) : open;
      if (next) return id;
      if (current === id) {
        setPayeeQuery("");
        return null;
      }
      return current;
    });
  }, []);

  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const band = useVisibleBand(bodyRef, tableScrollContainerSelector, initialBandHeight);
  const rows = rowWindow(
    cheques.map((cheque) => expanded.has(cheque.id)),
    band,
    { rowHeight, previewHeight: previewRowHeight, overscan },
  );
  const printed = new Set(printedChequeIds);
  const tableWidth = columns.reduce((sum, column) => sum + widthOf(column), 0);
  const headerChecked = (column: JobTableColumn) => {
    const shown = isPrintableFieldCheckedForAll(column.fieldKeys);
    if (column.id === "crossing") return shown && cheques.every((cheque) => cheque.crossing !== noCrossing);
    if (column.id === "memo") return shown && cheques.every((cheque) => cheque.memo.trim() !== "");
    return shown;
  };

  return (
    <div
      data-cheque-job-table-scroll-container="true"
      className={cn(
        "visible-scrollbar-x w-full overflow-x-auto rounded-[1.5rem] border border-border/60 bg-white",
        drag && "cursor-col-resize select-none",
      )}
    >
      <table
        className="text-sm"
        aria-rowcount={cheques.length + 1}
        style={{ tableLayout: "fixed", width: tableWidth, minWidth: tableWidth }}
      >
        <colgroup>
          {columns.map((column) => (
            <col key={column.id} style={{ width: widthOf(column) }} />
          ))}
        </colgroup>
        <thead>
          <tr className="border-b" aria-rowindex={1}>
            {columns.map((column) => (
              <th
                key={column.id}
                scope="col"
                className={cn("relative h-11 px-2 text-left align-middle font-medium whitespace-nowrap", pinnedClass(column))}
              >
                <div className="flex items-center gap-2 pr-2">
                  {column.fieldKeys.length > 0 ? (
                    <Checkbox
                      aria-label={`Print ${column.label.toLowerCase()} on every cheque`}
                      checked={headerChecked(column)}
                      onCheckedChange={() => onTogglePrintableFieldForAll(column.fieldKeys)}
                    />
                  ) : null}
                  <span className="truncate">{column.label}</span>
                </div>
                {column.pinned ? null : (
                  <button
                    type="button"
                    aria-label={`Resize ${column.label} column`}
                    className="absolute top-0 right-0 h-full w-2 cursor-col-resize touch-none border-r border-border/70 hover:bg-theme-100"
                    onPointerDown={(event) => {
                      event.preventDefault();
                      setDrag({ columnId: column.id, startWidth: widthOf(column), startX: event.clientX });
                    }}
                  />
                )}
              </th>
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef}>
          {rows.spaceAbove > 0 ? <tr aria-hidden style={{ height: rows.spaceAbove }} /> : null}
          {cheques.slice(rows.first, rows.end).map((cheque) => (
            <ChequeRow
              key={cheque.id}
              template={template}
              columns={columns}
              cheque={cheque}
              payees={payees}
              printed={printed.has(cheque.id)}
              visibility={chequePrintableFieldVisibility[cheque.id]}
              isChecked={isPrintableFieldChecked}
              expanded={expanded.has(cheque.id)}
              onToggleExpanded={toggleExpanded}
              payeeOpen={payeeRow === cheque.id}
              setPayeeOpenRow={setPayeeOpenRow}
              payeeQuery={payeeQuery}
              setPayeeQuery={setPayeeQuery}
              {...rowCallbacks}
            />
          ))}
          {rows.spaceBelow > 0 ? <tr aria-hidden style={{ height: rows.spaceBelow }} /> : null}
        </tbody>
      </table>
    </div>
  );
}
