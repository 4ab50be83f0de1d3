// The job-level fields above the cheque table: whom to pay, in what money, how much and on
// which schedule, and the voucher details. It keeps no job state of its own and saves
// nothing; every input passes through the rules that keep the job printable.
import { useState, type Dispatch, type SetStateAction } from "react";
import { PayeeCombobox } from "../app/widgets/payee-combobox.tsx";
import { filterPayees, findSavedPayee, normalizeName } from "../app/common/names.ts";
import type { Payee } from "../app/common/records.ts";
import { DatePicker } from "../app/widgets/date-picker.tsx";
import { CrossingSelect } from "../app/ui/crossing-select.tsx";
import { Input } from "../app/ui/input.tsx";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../app/ui/select.tsx";
import { ToggleGroup, ToggleGroupItem } from "../app/ui/toggle-group.tsx";
import { decimalPlaceOptions, formatAmountInput } from "../app/cheque-maths/money.ts";
import { CurrencySelect } from "../app/ui/currency-select.tsx";
import { chooseDecimalPlaces, choosePaymentOption, countDigits, countFromDigits, countNotice, frequencyOptionsFor } from "./cheque-job-form-rules.ts";
import { paymentOptions, type ChequeJobValues } from "./cheque-job-record.ts";
import { Field } from "../app/widgets/form-field.tsx";

export interface ChequeJobFormProps {
  values: ChequeJobValues;
  /** Every change goes through here, so a change always starts from the latest values. */
  onChange: (change: (values: ChequeJobValues) => ChequeJobValues) => void;
  payees: Payee[];
  onSavePayee: (values: { name: string }) => Promise<boolean>;
  payeeOpen: boolean;
  setPayeeOpen: Dispatch<SetStateAction<boolean>>;
  payeeQuery: string;
  setPayeeQuery: (query: string) => void;
  hasCrossingField: boolean;
  hasMemoField: boolean;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

const rowClass = "grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-5";
// The payment option's three buttons take their own width; the other columns share the rest.
const scheduleRowClass = "grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-[minmax(0,1fr)_auto_repeat(3,minmax(0,1fr))]";

export function ChequeJobForm({
  values,
  onChange,
  payees,
  onSavePayee,
  payeeOpen,
  setPayeeOpen,
  payeeQuery,
  setPayeeQuery,
  hasCrossingField,
  hasMemoField,
}: ChequeJobFormProps) {
  // The count's own text while the user types it; null shows the job's count.
  const [typedCount, setTypedCount] = useState<string | null>(null);
  const set = <K extends keyof ChequeJobValues>(key: K) => (value: ChequeJobValues[K]) =>
    onChange((current) => ({ ...current, [key]: value }));

  const normalizedPayee = normalizeName(values.payee);
  const notice = countNotice(typedCount);
  const detailFields: [keyof ChequeJobValues & string, string][] = [
    ["voucherNo", "Voucher No"],
    ["customer", "Customer"],
    ["unit", "Unit"],
    ["contactNo", "Contact No"],
    ["propertyRef", "Property Ref"],
  ];

  return (
    <section data-slot="cheque-job-form" aria-label="Cheque job" className="no-print flex flex-col gap-4">
      <div className={rowClass}>
        <Field label="Pay to" htmlFor="pay-to">
          <PayeeCombobox
            payees={payees}
            filteredPayees={filterPayees(payees, payeeQuery)}
            isOpen={payeeOpen}
            setIsOpen={setPayeeOpen}
            normalizedPayee={normalizedPayee}
            payeeQuery={payeeQuery}
            setPayeeQuery={setPayeeQuery}
            selectedSavedPayeeId={findSavedPayee(payees, normalizedPayee)?.id ?? ""}
            setPayee={set("payee")}
            onSavePayee={onSavePayee}
          />
        </Field>
        <Field label="Currency" htmlFor="job-currency">
          <CurrencySelect id="job-currency" value={values.currencyCode} onChange={set("currencyCode")} />
        </Field>
        <Field label="Decimal" htmlFor="job-decimal">
          <Select
            value={String(values.decimalPlaces)}
            onValueChange={(value) => onChange((current) => chooseDecimalPlaces(current, Number(value)))}
          >
            <SelectTrigger id="job-decimal">
              <SelectValue placeholder="Select decimal" />
            </SelectTrigger>
            <SelectContent>
              {decimalPlaceOptions.map((places) => (
                <SelectItem key={places} value={String(places)}>
                  {places}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        {hasCrossingField ? (
          <Field label="Crossing" htmlFor="job-crossing">
            <CrossingSelect id="job-crossing" value={values.crossing} onChange={set("crossing")} />
          </Field>
        ) : null}
        {hasMemoField ? (
          <Field label="Remark (Memo)" htmlFor="job-memo">
            <Input id="job-memo" value={values.memo} onChange={(event) => set("memo")(event.target.value)} />
          </Field>
        ) : null}
      </div>

      <div className={rowClass}>
        {detailFields.map(([key, label]) => (
          <Field key={key} label={label} htmlFor={`job-${key}`}>
            <Input id={`job-${key}`} value={values[key] as string} onChange={(event) => set(key)(event.target.value)} />
          </Field>
        ))}
      </div>

      <div className={scheduleRowClass}>
        <Field label="Amount" htmlFor="job-amount">
          <Input
            id="job-amount"
            inputMode="decimal"
            value={values.amount}
            onChange={(event) => {
              const typed = event.target.value;
              onChange((current) => ({ ...current, amount: formatAmountInput(typed, current.decimalPlaces) }));
            }}
          />
        </Field>
        <Field label="Payment Option" groupId="job-mode">
          <ToggleGroup
            type="single"
            variant="outline"
            value={values.mode}
            onValueChange={(chosen: string) => onChange((current) => choosePaymentOption(current, chosen))}
          >
            {paymentOptions.map((mode) => (
              <ToggleGroupItem key={mode} value={mode}>
                {capitalised(mode)}
              </ToggleGroupItem>
            ))}
          </ToggleGroup>
        </Field>
        <Field label={values.mode === "contract" ? "Period" : "Interval"} htmlFor="job-frequency">
          <Select value={values.frequency} onValueChange={set("frequency")}>
            <SelectTrigger id="job-frequency">
              <SelectValue placeholder="Select interval" />
            </SelectTrigger>
            <SelectContent>
              {frequencyOptionsFor(values.mode).map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </Field>
        <Field label="No of cheques" htmlFor="job-count">
          <Input
            id="job-count"
            inputMode="numeric"
            aria-describedby={notice ? "job-count-notice" : undefined}
            value={typedCount ?? String(values.chequeCount)}
            onChange={(event) => {
              const digits = countDigits(event.target.value);
              setTypedCount(digits);
              const count = countFromDigits(digits, false);
              if (count !== null) set("chequeCount")(count);
            }}
            onBlur={() => {
              if (typedCount === null) return;
              set("chequeCount")(countFromDigits(typedCount, true)!);
              setTypedCount(null);
            }}
          />
          {notice ? (
            <p id="job-count-notice" role="status" className="text-xs text-destructive">
              {notice}
            </p>
          ) : null}
        </Field>
        <Field label="Starting date" groupId="job-start-date">
          <DatePicker value={values.startDate} onChange={set("startDate")} />
        </Field>
      </div>
    </section>
  );
}
