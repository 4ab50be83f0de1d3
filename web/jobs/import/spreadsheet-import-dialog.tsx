// The dialog both imports share: choose a file, see it checked, import it or see why not.
import { useEffect, useRef, useState } from "react";
import { Download, FileSpreadsheet, LoaderCircle } from "lucide-react";
import { Badge } from "../../app/ui/badge.tsx";
import { Button } from "../../app/ui/button.tsx";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../app/ui/dialog.tsx";
import { checkSpreadsheetFile } from "./check-spreadsheet.ts";
import type { ImportKind, ImportResults } from "./read-spreadsheet.ts";
import { downloadSampleTemplate } from "./sample-template.ts";

export const acceptedSpreadsheetTypes = ".csv,.tsv,.xlsx,.xls,.xlsm,.ods";

export type ImportData<Kind extends ImportKind> = NonNullable<ImportResults[Kind]["data"]>;

/** What one import variant says and checks. */
export interface ImportVariant<Kind extends ImportKind> {
  kind: Kind;
  title: string;
  description: string;
  inputId: string;
  countLabel: string;
  count: (data: ImportData<Kind>) => number;
  helpGroups: readonly { title: string; items: readonly string[] }[];
  sampleRows: readonly (readonly string[])[];
  sampleFileName: string;
}

export interface SpreadsheetImportDialogProps<Kind extends ImportKind> {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The decimal places amounts are read at, unless the file gives its own. */
  decimalPlaces: number;
  /** Called with the accepted rows when the user presses "Import"; the dialog then closes. */
  onImport: (data: ImportData<Kind>) => void;
}

const downloadNoteMs = 2000;

export function SpreadsheetImportDialog<Kind extends ImportKind>({
  variant,
  open,
  onOpenChange,
  decimalPlaces,
  onImport,
}: SpreadsheetImportDialogProps<Kind> & { variant: ImportVariant<Kind> }) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-slot="spreadsheet-import-dialog" className="max-h-[90vh] max-w-2xl overflow-y-auto">
        {/* Mounted only while open, so closing forgets the file, the result and the notes. */}
        <ImportPanel
          variant={variant}
          decimalPlaces={decimalPlaces}
          onClose={() => onOpenChange(false)}
          onImport={(data) => {
            onImport(data);
            onOpenChange(false);
          }}
        />
      </DialogContent>
    </Dialog>
  );
}

function ImportPanel<Kind extends ImportKind>({
  variant,
  decimalPlaces,
  onClose,
  onImport,
}: {
  variant: ImportVariant<Kind>;
  decimalPlaces: number;
  onClose: () => void;
  onImport: (data: ImportData<Kind>) => void;
}) {
  const inputRef = useRef<HTMLInputElement>(null);
  const [fileName, setFileName] = useState("");
  const [result, setResult] = useState<ImportResults[Kind] | null>(null);
  const [reading, setReading] = useState(false);
  const [downloadNote, setDownloadNote] = useState("");
  const readRef = useRef<AbortController | null>(null);
  const noteTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      readRef.current?.abort();
      clearTimeout(noteTimer.current);
    };
  }, []);

  const choose = async (file: File | undefined) => {
    readRef.current?.abort();
    readRef.current = null;
    setResult(null);
    setFileName(file?.name ?? "");
    if (!file) {
      setReading(false);
      return;
    }
    const read = new AbortController();
    readRef.current = read;
    setReading(true);
    const checked = await checkSpreadsheetFile(variant.kind, file, decimalPlaces, read.signal);
    if (read.signal.aborted || !mounted.current) return;
    readRef.current = null;
    setResult(checked);
    setReading(false);
  };

  const download = async () => {
    const outcome = await downloadSampleTemplate(variant.sampleRows, variant.sampleFileName);
    if (!mounted.current) return;
    clearTimeout(noteTimer.current);
    setDownloadNote(outcome.saved ? "File downloaded." : outcome.message);
    noteTimer.current = setTimeout(() => setDownloadNote(""), downloadNoteMs);
  };

  const data = result?.data ?? null;
  const errors = result?.errors ?? [];

  return (
    <>
      <DialogHeader className="pr-10">
        <DialogTitle>{variant.title}</DialogTitle>
        <DialogDescription>{variant.description}</DialogDescription>
      </DialogHeader>

      <input
        ref={inputRef}
        id={variant.inputId}
        type="file"
        accept={acceptedSpreadsheetTypes}
        className="hidden"
        onChange={(event) => void choose(event.target.files?.[0])}
      />
      <button
        type="button"
        data-slot="spreadsheet-file-button"
        onClick={() => inputRef.current?.click()}
        className="flex w-full items-center gap-3 rounded-2xl border border-dashed border-border bg-muted/40 px-4 py-3 text-left transition-colors outline-none hover:bg-muted focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/40"
      >
        <FileSpreadsheet className="size-6 shrink-0 text-muted-foreground" aria-hidden />
        <span className="grid min-w-0 flex-1">
          <span className="text-sm font-medium">Spreadsheet file</span>
          <span className="truncate text-sm text-muted-foreground">{fileName || "CSV, XLSX, XLS, XLSM, TSV, or ODS"}</span>
        </span>
        <span className="shrink-0 rounded-lg border border-border bg-background px-2.5 py-1 text-sm font-medium">Browse</span>
      </button>

      <div className="grid gap-3">
        {variant.helpGroups.map((group) => (
          <div key={group.title} className="grid gap-1.5">
            <div className="text-sm font-medium">{group.title}</div>
            <div className="flex flex-wrap gap-1.5">
              {group.items.map((item) => (
                <Badge key={item} variant="outline">
                  {item}
                </Badge>
              ))}
            </div>
          </div>
        ))}
      </div>

      {reading ? (
        <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
          <LoaderCircle className="size-4 animate-spin" aria-hidden />
          Checking file…
        </p>
      ) : null}

      {data ? (
        <div className="grid grid-cols-2 gap-3" data-slot="import-summary">
          <SummaryTile label="Sheet" value={data.sheetName} />
          <SummaryTile label={variant.countLabel} value={`${variant.count(data)} to import`} />
        </div>
      ) : null}

      {errors.length > 0 ? (
        <div
          role="alert"
          data-slot="import-errors"
          className="grid max-h-56 gap-1 overflow-y-auto rounded-2xl border border-destructive/30 bg-destructive/5 px-4 py-3 text-sm text-destructive"
        >
          {errors.map((error, index) => (
            <p key={index}>{error}</p>
          ))}
        </div>
      ) : null}

      <DialogFooter className="items-center sm:justify-between">
        <div className="flex items-center gap-2">
          <Button type="button" variant="outline" onClick={() => void download()}>
            <Download />
            Download Sample Template
          </Button>
          {downloadNote ? (
            <span role="status" className="text-sm text-muted-foreground">
              {downloadNote}
            </span>
          ) : null}
        </div>
        <div className="flex gap-2">
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="button" disabled={!data || reading} onClick={() => data && onImport(data)}>
            Import
          </Button>
        </div>
      </DialogFooter>
    </>
  );
}

function SummaryTile({ label, value }: { label: string; value: string }) {
  return (
    <div className="grid gap-0.5 rounded-2xl border border-border bg-muted/40 px-4 py-3">
      <span className="text-xs font-medium text-muted-foreground uppercase">{label}</span>
      <span className="truncate text-sm font-medium">{value}</span>
    </div>
  );
}
