import { describe, expect, it } from "vitest";
import type { Bank, ChequeJob, ChequeTemplate, GeneralCheque, Payee } from "../common/records.ts";
import { initialShellState, shellReducer, type ShellAction, type ShellState } from "./shell-state.ts";
import { normalizeWorkspaceProfile } from "../services/workspace-profile.ts";

const bank: Bank = { id: "bank-1" };
const templateRecord = (id: string): ChequeTemplate => ({
  id,
  name: `Template ${id}`,
  bankId: "bank-1",
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: "",
  imageWidth: 560,
  imageHeight: 238,
  fontSize: 14,
  fields: [],
});
const template = templateRecord("tpl-1");
const job: ChequeJob = { id: "job-1", bank: { id: "bank-2" }, template: templateRecord("tpl-2") };
const cheque: GeneralCheque = { chequebookId: "book-9", bank, template };
const realEstate = normalizeWorkspaceProfile({ deviceId: "d1" });
const privateProfile = normalizeWorkspaceProfile({ deviceId: "d1", deploymentMode: "private" });

const run = (state: ShellState, ...actions: ShellAction[]) => actions.reduce(shellReducer, state);
const frame = (profile = realEstate) => run(initialShellState(profile), { type: "startup-succeeded", profile });
const selection = (state: ShellState) => ({
  view: state.activeView,
  bank: state.selectedBank?.id ?? null,
  template: state.selectedTemplate?.id ?? null,
  job: state.openedJob?.id ?? null,
  chequebook: state.openedChequebook?.id ?? null,
  cheque: state.openedCheque ? "open" : null,
});

describe("initial state", () => {
  it.each([
    [null, false, "create-cheque-job"],
    [realEstate, true, "create-cheque-job"],
    [normalizeWorkspaceProfile({ appType: "GENERAL" }), true, "your-chequebooks"],
  ])("for %j: validating %s, view %s", (profile, validating, view) => {
    const state = initialShellState(profile);
    expect(state.isValidating).toBe(validating);
    expect(state.activeView).toBe(view);
  });
});

describe("cheque-job flow", () => {
  it.each<[string, ShellAction[], ReturnType<typeof selection>]>([
    ["bank then template", [{ type: "select-bank", bank }, { type: "select-template", template }], { view: "create-cheque-job", bank: "bank-1", template: "tpl-1", job: null, chequebook: null, cheque: null }],
    ["back from the editor", [{ type: "select-bank", bank }, { type: "select-template", template }, { type: "back" }], { view: "create-cheque-job", bank: "bank-1", template: null, job: null, chequebook: null, cheque: null }],
    ["back twice", [{ type: "select-bank", bank }, { type: "select-template", template }, { type: "back" }, { type: "back" }], { view: "create-cheque-job", bank: null, template: null, job: null, chequebook: null, cheque: null }],
    ["a saved job opens in the editor", [{ type: "navigate", view: "saved-cheque-jobs" }, { type: "open-job", job }], { view: "create-cheque-job", bank: "bank-2", template: "tpl-2", job: "job-1", chequebook: null, cheque: null }],
    ["back to saved jobs", [{ type: "open-job", job }, { type: "back-to-saved-jobs" }], { view: "saved-cheque-jobs", bank: null, template: null, job: null, chequebook: null, cheque: null }],
    ["choosing Print Cheques again keeps the editor", [{ type: "open-job", job }, { type: "navigate", view: "create-cheque-job" }], { view: "create-cheque-job", bank: "bank-2", template: "tpl-2", job: "job-1", chequebook: null, cheque: null }],
    ["any other entry discards it", [{ type: "open-job", job }, { type: "navigate", view: "payees" }], { view: "payees", bank: null, template: null, job: null, chequebook: null, cheque: null }],
    ["choosing a bank drops the opened job", [{ type: "open-job", job }, { type: "select-bank", bank }], { view: "create-cheque-job", bank: "bank-1", template: "tpl-2", job: null, chequebook: null, cheque: null }],
  ])("%s", (_, actions, expected) => {
    expect(selection(run(frame(), ...actions))).toEqual(expected);
  });
});

describe("general cheque flow", () => {
  const book = { id: "book-1", bank, template, startingChequeNumber: "100", endingChequeNumber: "150" };

  it.each<[string, ShellAction[], ReturnType<typeof selection>]>([
    ["a new cheque returns to the chequebooks", [{ type: "open-chequebook", chequebook: book }, { type: "leave-cheque-entry" }], { view: "your-chequebooks", bank: null, template: null, job: null, chequebook: null, cheque: null }],
    ["a saved cheque from reconciliation returns to the directory", [{ type: "navigate", view: "saved-general-cheques-reconciliation" }, { type: "open-cheque", cheque }, { type: "leave-cheque-entry" }], { view: "saved-general-cheques", bank: null, template: null, job: null, chequebook: null, cheque: null }],
    ["navigation leaves the entry", [{ type: "open-cheque", cheque }, { type: "navigate", view: "settings" }], { view: "settings", bank: null, template: null, job: null, chequebook: null, cheque: null }],
  ])("%s", (_, actions, expected) => {
    expect(selection(run(frame(), ...actions))).toEqual(expected);
  });

  it("builds the chequebook of a saved cheque without a number range", () => {
    const state = run(frame(), { type: "open-cheque", cheque });
    expect(state.openedChequebook).toEqual({ id: "book-9", bank, template, startingChequeNumber: null, endingChequeNumber: null });
    expect(state.activeView).toBe("general-cheque-entry");
  });
});

describe("payees", () => {
  const payee = (id: string, name: string): Payee => ({ id, name, phone: null, address: null, createdAt: "", updatedAt: "" });

  it("adds first, replaces in place and removes every entry with the id", () => {
    const state = run(
      frame(),
      { type: "payees-loaded", payees: [payee("a", "Ann"), payee("b", "Bob")] },
      { type: "payee-added", payee: payee("c", "Cy") },
      { type: "payee-replaced", payee: payee("a", "Anne") },
      { type: "payee-removed", payeeId: "b" },
    );
    expect(state.payees.map((entry) => entry.name)).toEqual(["Cy", "Anne"]);
  });
});

describe("connection states", () => {
  it("keeps the last failure's text until a check succeeds", () => {
    const failed = run(initialShellState(privateProfile), { type: "startup-failed", message: "Port taken" });
    expect(failed.hostFailure).toBe("Port taken");
    const again = run(failed, { type: "retry-started" }, { type: "retry-failed", message: "Still taken" }, { type: "retry-ended" });
    expect(again.hostFailure).toBe("Still taken");
    expect(run(again, { type: "retry-succeeded", profile: privateProfile }).hostFailure).toBeNull();
  });

  it("a failed check cuts a private workspace off but not a cloud one", () => {
    expect(run(initialShellState(privateProfile), { type: "startup-failed" })).toMatchObject({ isValidating: false, isHostUnavailable: true });
    expect(run(initialShellState(realEstate), { type: "startup-failed" })).toMatchObject({ isValidating: false, isHostUnavailable: false });
  });

  it("an unavailable event ends the loading screen at once", () => {
    expect(run(initialShellState(privateProfile), { type: "host-unavailable" })).toMatchObject({ isValidating: false, isHostUnavailable: true });
  });

  it("logout resets everything but keeps the sign-out message", () => {
    const busy = run(frame(privateProfile), { type: "open-job", job }, { type: "host-unavailable" }, { type: "catalog-sync", status: { status: "error", message: "x" } });
    expect(run(busy, { type: "logged-out", message: "Bye." })).toEqual({ ...initialShellState(null), signOutMessage: "Bye." });
  });

  it("a new set-up clears the sign-out message and starts at its kind's view", () => {
    const general = normalizeWorkspaceProfile({ appType: "GENERAL" });
    const state = run(initialShellState(null), { type: "logged-out", message: "Bye." }, { type: "registered", profile: general });
    expect(state).toMatchObject({ isValidating: true, signOutMessage: null, activeView: "your-chequebooks", profile: general });
  });
});
