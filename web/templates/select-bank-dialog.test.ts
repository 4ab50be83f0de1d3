import { describe, expect, it } from "vitest";
import { uniqueBanks } from "./select-bank-dialog.tsx";

describe("the banks offered for a new template", () => {
  it("lists each bank once, in its first place, with its latest details", () => {
    const banks = [
      { id: "b-1", name: "Old name" },
      { id: "b-2", name: "Mashreq" },
      { id: "b-1", name: "New name", logoUrl: "http://h/assets/l.png" },
    ];
    expect(uniqueBanks(banks)).toEqual([
      { id: "b-1", name: "New name", logoUrl: "http://h/assets/l.png" },
      { id: "b-2", name: "Mashreq" },
    ]);
  });
});
