// The cheque table's columns: which template fields each one governs, and how wide each
// may be dragged.
export interface JobTableColumn {
  id: string;
  label: string;
  /** The template fields whose printing the column's checkboxes turn on and off. */
  fieldKeys: readonly string[];
  width: number;
  minWidth: number;
  /** Pinned to its side and not resizable. */
  pinned?: "left" | "right";
}

const numberColumn: JobTableColumn = { id: "number", label: "#", fieldKeys: [], width: 44, minWidth: 44, pinned: "left" };
const payeeColumn: JobTableColumn = { id: "payee", label: "Payee", fieldKeys: ["payee", "payee_line_2"], width: 208, minWidth: 192 };
const dateColumn: JobTableColumn = { id: "date", label: "Date", fieldKeys: ["date"], width: 140, minWidth: 132 };
const crossingColumn: JobTableColumn = { id: "crossing", label: "Crossing", fieldKeys: ["crossing"], width: 192, minWidth: 168 };
const memoColumn: JobTableColumn = { id: "memo", label: "Memo", fieldKeys: ["memo"], width: 192, minWidth: 168 };
const amountColumn: JobTableColumn = { id: "amount", label: "Amount", fieldKeys: ["amount_numbers"], width: 140, minWidth: 132 };
const wordsColumn: JobTableColumn = {
  id: "words",
  label: "Amount in words",
  fieldKeys: ["amount_words_line_1", "amount_words_line_2"],
  width: 352,
  minWidth: 320,
};
const actionsColumn: JobTableColumn = { id: "actions", label: "Actions", fieldKeys: [], width: 176, minWidth: 176, pinned: "right" };

/** Crossing and memo appear only when the template prints them. */
export function jobTableColumns(hasCrossingField: boolean, hasMemoField: boolean): JobTableColumn[] {
  return [
    numberColumn,
    payeeColumn,
    dateColumn,
    ...(hasCrossingField ? [crossingColumn] : []),
    ...(hasMemoField ? [memoColumn] : []),
    amountColumn,
    wordsColumn,
    actionsColumn,
  ];
}

export interface ColumnDrag {
  columnId: string;
  startWidth: number;
  startX: number;
}

/** The width while dragging: the start width moved with the pointer, never below the minimum. */
export function draggedWidth(drag: ColumnDrag, minWidth: number, pointerX: number): number {
  return Math.max(minWidth, drag.startWidth + pointerX - drag.startX);
}
