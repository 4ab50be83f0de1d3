// "Cheque Preview": the cheque drawn on its template at 960 pixels, with Print at hand.
import { Printer } from "lucide-react";
import { Button } from "../app/ui/button.tsx";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../app/ui/dialog.tsx";
import { ChequePreview } from "../printing/cheque-face.tsx";
import type { ChequeTexts } from "../printing/cheque-fields.ts";
import type { ChequeTemplate } from "../app/common/records.ts";

export function ChequePreviewDialog({
  open,
  onOpenChange,
  template,
  cheque,
  printDisabled,
  onPrint,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  template: ChequeTemplate;
  cheque: ChequeTexts;
  printDisabled: boolean;
  onPrint: () => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[95vh] max-w-[min(1010px,95vw)] overflow-auto print:hidden">
        <DialogHeader>
          <DialogTitle>Cheque Preview</DialogTitle>
          <DialogDescription>The cheque as it prints on {template.name}.</DialogDescription>
        </DialogHeader>
        <div className="overflow-x-auto">
          <ChequePreview template={template} cheque={cheque} previewWidth={960} />
        </div>
        <DialogFooter>
          <Button type="button" variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button type="button" onClick={onPrint} disabled={printDisabled}>
            <Printer aria-hidden />
            Print
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
