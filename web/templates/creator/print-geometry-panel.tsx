// "Print geometry": the printed width and height of the cheque leaf, in millimetres.
import { Input } from "../../app/ui/input.tsx";
import { Label } from "../../app/ui/label.tsx";
import { typedMillimetres, type PrintGeometry } from "./print-geometry.ts";

export function PrintGeometryPanel({
  printGeometry,
  onChange,
  error,
}: {
  printGeometry: PrintGeometry;
  onChange: (geometry: PrintGeometry) => void;
  // A refusal of the sizes, shown under the panel.
  error?: string | null;
}) {
  const field = (id: string, label: string, key: keyof PrintGeometry) => (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Input
        id={id}
        type="number"
        min={0}
        step={0.01}
        value={String(printGeometry[key])}
        aria-invalid={error ? true : undefined}
        onChange={(event) => onChange({ ...printGeometry, [key]: typedMillimetres(event.target.value) })}
      />
    </div>
  );
  return (
    <section data-slot="print-geometry" className="grid content-start gap-3 rounded-3xl border border-border/60 bg-white/80 p-4">
      <h3 className="text-sm font-semibold">Print geometry</h3>
      {field("cheque-width-mm", "Cheque width (mm)", "chequeWidthMm")}
      {field("cheque-height-mm", "Cheque height (mm)", "chequeHeightMm")}
      {error ? (
        <p id="print-geometry-error" role="alert" className="text-sm text-destructive">
          {error}
        </p>
      ) : null}
    </section>
  );
}
