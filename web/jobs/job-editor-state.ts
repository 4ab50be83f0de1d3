// The job editor's one state: the job's values, the values "Reset" goes back to, the
// values last saved (leaving with other values asks first) and the saved job a save
// replaces.
import type { ChequeTemplate } from "../app/common/records.ts";
import { newJobValues, openedJobValues, sameJobValues, type ChequeJobValues } from "./cheque-job-record.ts";

export interface JobEditorState {
  values: ChequeJobValues;
  baseline: ChequeJobValues;
  saved: ChequeJobValues;
  jobId: string | null;
}

export type JobEditorAction =
  | { type: "change"; change: (values: ChequeJobValues) => ChequeJobValues }
  | { type: "reset" }
  /** A save of these values succeeded; later saves replace the record the host answered with. */
  | { type: "saved"; values: ChequeJobValues; jobId: string | null }
  /** An import replaced the job; "Reset" returns to it. */
  | { type: "imported"; values: ChequeJobValues }
  /** After printing everything the editor starts a new job, no longer tied to the saved one. */
  | { type: "start-new"; values: ChequeJobValues };

export function initialJobEditorState(
  initialJob: { id?: unknown } | null,
  template: Pick<ChequeTemplate, "currency">,
  today: Date = new Date(),
): JobEditorState {
  const values = initialJob ? openedJobValues(initialJob, template, today) : newJobValues(template, today);
  const jobId = typeof initialJob?.id === "string" && initialJob.id !== "" ? initialJob.id : null;
  return { values, baseline: values, saved: values, jobId };
}

export function jobEditorReducer(state: JobEditorState, action: JobEditorAction): JobEditorState {
  switch (action.type) {
    case "change": {
      const values = action.change(state.values);
      return values === state.values ? state : { ...state, values };
    }
    case "reset":
      return { ...state, values: state.baseline };
    case "saved":
      return { ...state, saved: action.values, jobId: action.jobId ?? state.jobId };
    case "imported":
      return { ...state, values: action.values, baseline: action.values };
    case "start-new":
      return { values: action.values, baseline: action.values, saved: action.values, jobId: null };
  }
}

export function hasUnsavedChanges(state: JobEditorState): boolean {
  return !sameJobValues(state.values, state.saved);
}
