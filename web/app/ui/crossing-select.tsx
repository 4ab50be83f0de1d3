import { crossingOptions } from "../cheque-maths/crossing-options.ts";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./select.tsx";

export interface CrossingSelectProps {
  value: string;
  onChange: (value: string) => void;
  id?: string;
  hideChevron?: boolean;
  triggerClassName?: string;
}

export function CrossingSelect({ value, onChange, id, hideChevron = false, triggerClassName }: CrossingSelectProps) {
  return (
    <Select value={value} onValueChange={onChange}>
      <SelectTrigger id={id} hideChevron={hideChevron} className={triggerClassName}>
        <SelectValue placeholder="Select crossing" />
      </SelectTrigger>
      <SelectContent>
        {crossingOptions.map((option) => (
          <SelectItem key={option.value} value={option.value}>
            {option.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
