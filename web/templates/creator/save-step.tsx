// The creator's third step: name, bank, currency and decimals, the safety password
// where template changes need it, a test of the printed texts, and the save button.
import type { Ref } from "react";
import { Loader2 } from "lucide-react";
import { Button } from "../../app/ui/button.tsx";
import { Input } from "../../app/ui/input.tsx";
import { Label } from "../../app/ui/label.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../app/ui/select.tsx";
import { decimalPlaceOptions, formatAmountInput } from "../../app/cheque-maths/money.ts";
import { CurrencySelect } from "../../app/ui/currency-select.tsx";
import { ErrorBox } from "../../app/widgets/error-box.tsx";
import type { TemplateField } from "../../app/common/records.ts";
import { A4PagePreview } from "./a4-page-preview.tsx";
import type { BankChoice } from "./creator-state.ts";
import type { PrintGeometry } from "./print-geometry.ts";
import type { ProcessedImage } from "./processed-image.ts";
import { PreviewDatePicker } from "./preview-date-picker.tsx";
import type { CreatorError } from "./creator-errors.ts";

const noBank = "__no_bank__";
// The boxes whose test value follows from another's.
const derivedKeys = new Set(["amount_words_line_1", "amount_words_line_2", "payee_line_2"]);

export interface SaveStepProps {
  name: string;
  onNameChange: (name: string) => void;
  bankId: string;
  onBankChange: (bankId: string) => void;
  bankChoices: BankChoice[];
  currency: string;
  onCurrencyChange: (code: string) => void;
  decimalPlaces: number;
  onDecimalPlacesChange: (places: number) => void;
  showPassword: boolean;
  password: string;
  onPasswordChange: (password: string) => void;
  previewValues: Record<string, string>;
  onPreviewValuesChange: (values: Record<string, string>) => void;
  resolvedValues: Record<string, string>;
  image: ProcessedImage;
  geometry: PrintGeometry;
  fields: TemplateField[];
  fontSize: number;
  error: CreatorError | null;
  saving: boolean;
  onSave: () => void;
  nameRef: Ref<HTMLInputElement>;
  passwordRef: Ref<HTMLInputElement>;
}

export function SaveStep(props: SaveStepProps) {
  const { error, saving, previewValues } = props;
  const nameError = error?.kind === "name";
  const passwordError = error?.kind === "password";
  const otherError = error && !nameError && !(props.showPassword && passwordError) ? error.message : "";
  const visible = props.fields.filter((field) => field.visible === true);
  const setValue = (key: string, value: string) => props.onPreviewValuesChange({ ...previewValues, [key]: value });

  return (
    <div className="grid gap-5">
      <section data-slot="template-settings" className="grid gap-4 rounded-3xl border border-border/60 bg-white/80 p-4">
        <h3 className="text-sm font-semibold">Template settings</h3>
        <div className="grid gap-1.5">
          <Label htmlFor="template-name">Template name</Label>
          <Input
            ref={props.nameRef}
            id="template-name"
            name="name"
            required
            placeholder="Please enter the cheque template name"
            value={props.name}
            aria-invalid={nameError || undefined}
            aria-describedby={nameError ? "template-name-error" : undefined}
            onChange={(event) => props.onNameChange(event.target.value)}
          />
          {nameError ? (
            <p id="template-name-error" role="alert" className="text-sm text-destructive">
              {error?.message}
            </p>
          ) : null}
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor="template-bank">
            Bank <span className="font-normal text-muted-foreground">(optional)</span>
          </Label>
          <Select value={props.bankId || noBank} onValueChange={(value) => props.onBankChange(value === noBank ? "" : value)}>
            <SelectTrigger id="template-bank">
              <SelectValue placeholder="No bank selected" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={noBank}>No bank selected</SelectItem>
              {props.bankChoices.map((bank) => (
                <SelectItem key={bank.id} value={bank.id}>
                  <span className="flex items-center gap-2">
                    {bank.logoUrl ? (
                      <img src={bank.logoUrl} alt="" className="size-5 rounded object-contain" />
                    ) : (
                      <span aria-hidden className="size-5 rounded bg-muted" />
                    )}
                    {bank.name || bank.id}
                  </span>
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        {props.showPassword ? (
          <div className="grid gap-1.5">
            <Label htmlFor="safety-password">Safety password</Label>
            <Input
              ref={props.passwordRef}
              id="safety-password"
              type="password"
              required
              maxLength={128}
              autoComplete="current-password"
              placeholder="Enter the safety password"
              value={props.password}
              aria-invalid={passwordError || undefined}
              onChange={(event) => props.onPasswordChange(event.target.value)}
            />
            {passwordError ? (
              <p id="safety-password-error" role="alert" className="text-sm text-destructive">
                {error?.message}
              </p>
            ) : (
              <p id="safety-password-help" className="text-xs text-muted-foreground">
                Template changes need the workspace's safety password.
              </p>
            )}
          </div>
        ) : null}
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="grid gap-1.5">
            <Label htmlFor="template-currency">Default Currency</Label>
            <CurrencySelect id="template-currency" value={props.currency} onChange={props.onCurrencyChange} />
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="template-decimals">Decimal Places</Label>
            <Select value={String(props.decimalPlaces)} onValueChange={(value) => props.onDecimalPlacesChange(Number(value))}>
              <SelectTrigger id="template-decimals">
                <SelectValue placeholder="Select decimal places" />
              </SelectTrigger>
              <SelectContent>
                {decimalPlaceOptions.map((places) => (
                  <SelectItem key={places} value={String(places)}>
                    {places}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        </div>
      </section>
      <div className="grid min-w-0 gap-5 lg:grid-cols-[minmax(0,320px)_minmax(0,1fr)]">
        <section className="grid content-start gap-3">
          <h3 className="text-xs font-semibold tracking-[0.16em] text-muted-foreground">TEST PREVIEW</h3>
          {visible
            .filter((field) => !derivedKeys.has(field.key))
            .map((field) => (
              <div key={field.key} className="grid gap-1.5">
                <Label htmlFor={`preview-value-${field.key}`}>{field.label}</Label>
                {field.key === "date" ? (
                  <PreviewDatePicker id={`preview-value-${field.key}`} value={previewValues.date ?? ""} onChange={(date) => setValue("date", date)} />
                ) : (
                  <Input
                    id={`preview-value-${field.key}`}
                    value={previewValues[field.key] ?? ""}
                    inputMode={field.key === "amount_numbers" ? "decimal" : undefined}
                    onChange={(event) =>
                      setValue(field.key, field.key === "amount_numbers" ? formatAmountInput(event.target.value, props.decimalPlaces) : event.target.value)
                    }
                  />
                )}
              </div>
            ))}
        </section>
        <A4PagePreview
          title="Cheque text preview"
          image={props.image}
          printGeometry={props.geometry}
          fields={visible}
          fontSize={props.fontSize}
          previewValues={props.resolvedValues}
        />
      </div>
      {otherError ? <ErrorBox message={otherError} /> : null}
      <Button type="button" className="justify-self-end" disabled={saving} onClick={props.onSave}>
        {saving ? <Loader2 aria-hidden className="animate-spin" /> : null}
        {saving ? "Saving" : "Save template"}
      </Button>
    </div>
  );
}
