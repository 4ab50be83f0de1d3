import { expect, it } from "vitest";
import { hostAddressToBaseUrl } from "./host-address.ts";

it.each([
  ["192.168.1.20", "http://192.168.1.20:3584/"],
  ["  192.168.1.20:3575  ", "http://192.168.1.20:3575/"],
  ["HTTPS://Host.Example:8443", "https://host.example:8443/"],
  ["https://host.example", "https://host.example:3584/"],
  ["http://host.example:80/", "http://host.example/"],
  ["[fe80::1]", "http://[fe80::1]:3584/"],
  ["[fe80::1]:4000", "http://[fe80::1]:4000/"],
  ["host.example/base", "http://host.example:3584/base"],
])("%j becomes %j", (typed, expected) => {
  expect(hostAddressToBaseUrl(typed)).toBe(expected);
});

it.each([[""], ["http://"], ["bad host name"]])("refuses %j with the parser's error", (typed) => {
  expect(() => hostAddressToBaseUrl(typed)).toThrow(TypeError);
});
