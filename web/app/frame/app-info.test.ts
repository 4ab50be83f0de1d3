import { describe, expect, it } from "vitest";
import { loopbackStandIn } from "./app-info.ts";

describe("the test build's stand-in for the remote service", () => {
  it.each([
    ["http://127.0.0.1:40123/", "http://127.0.0.1:40123/"],
    ["http://localhost:8080/api/", "http://localhost:8080/"],
    ["https://127.0.0.1:40123/", null],
    ["http://10.0.0.5:3584/", null],
    ["http://127.0.0.1.example.com/", null],
    ["not a url", null],
    [42, null],
    [undefined, null],
  ])("%j is taken as %j", (value, taken) => {
    expect(loopbackStandIn(value)).toBe(taken);
  });
});
