import { describe, expect, it } from "vitest";
import { errorText } from "./error-text.ts";

describe("errorText", () => {
  it.each([
    [new Error("Bank not found."), "Bank not found."],
    ["Printer is offline.", "Printer is offline."],
    [new Error(""), "Fallback."],
    ["", "Fallback."],
    [undefined, "Fallback."],
    [{ message: "not an Error" }, "Fallback."],
  ])("%j reads %j", (failure, text) => {
    expect(errorText(failure, "Fallback.")).toBe(text);
  });
});
