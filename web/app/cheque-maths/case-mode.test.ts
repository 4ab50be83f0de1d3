import { describe, expect, it } from "vitest";
import { applyCaseMode } from "./case-mode.ts";

describe("applyCaseMode", () => {
  it.each([
    ["A/C Payee", "upper", "A/C PAYEE"],
    ["A/C Payee", "lower", "a/c payee"],
    ["A/C PAYEE", "capitalize", "A/c Payee"],
    ["  john   o'NEIL\tltd ", "capitalize", "John O'neil Ltd"],
    ["élan ßtraße", "upper", "ÉLAN SSTRASSE"],
    ["𝒶bc", "capitalize", "𝒶bc"],
    ["Mixed Case", undefined, "Mixed Case"],
    ["Mixed Case", null, "Mixed Case"],
    ["Mixed Case", "title", "Mixed Case"],
    ["", "capitalize", ""],
    ["   ", "capitalize", ""],
  ])("%j in mode %j gives %j", (text, mode, expected) => {
    expect(applyCaseMode(text, mode)).toBe(expected);
  });
});
