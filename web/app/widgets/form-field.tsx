// A labelled control of a form: the label names the input given by `htmlFor`; a control
// without an input of its own (date, payment option) is labelled as a group by `groupId`;
// with neither, the label is plain text above a read-only value.
import type { ReactNode } from "react";
import { Label } from "../ui/label.tsx";

export function Field({ label, htmlFor, groupId, children }: { label: string; htmlFor?: string; groupId?: string; children: ReactNode }) {
  let caption: ReactNode;
  if (htmlFor || groupId) {
    caption = (
      <Label htmlFor={htmlFor} id={groupId && `${groupId}-label`}>
        {label}
      </Label>
    );
  } else {
    caption = <span className="text-sm leading-none font-medium">{label}</span>;
  }
  return (
    <div className="flex min-w-0 flex-col gap-1.5">
      {caption}
      {groupId ? (
        <div role="group" aria-labelledby={`${groupId}-label`}>
          {children}
        </div>
      ) : (
        children
      )}
    </div>
  );
}
