import { afterEach, describe, expect, it, vi } from "vitest";
import type { Payee } from "./records.ts";

const payee = (name: string): Payee => ({ id: name, name, phone: null, address: null, createdAt: "", updatedAt: "" });
const saved = [payee("Acme Trading"), payee("Café Nord")];

// WebKit under LANG=C resolves the default collator to a POSIX variant that tells
// letter case apart; the name checks must not depend on it.
function posixDefaultCollator() {
  const Real = Intl.Collator;
  const Collator = function (locales?: string | string[], options?: Intl.CollatorOptions) {
    return new Real(locales ?? "en-US-u-va-posix", options);
  };
  vi.stubGlobal("Intl", { ...Intl, Collator });
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("findSavedPayee", () => {
  it.each([
    ["ACME TRADING", "Acme Trading"],
    ["acme trading", "Acme Trading"],
    ["Cafe Nord", undefined],
    ["CAFÉ NORD", "Café Nord"],
  ])("under a case-telling default locale, %j finds %j", async (typed, found) => {
    posixDefaultCollator();
    const { findSavedPayee } = await import("./names.ts");
    expect(findSavedPayee(saved, typed)?.name).toBe(found);
  });
});
