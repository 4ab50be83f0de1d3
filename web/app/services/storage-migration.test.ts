import { beforeEach, expect, it } from "vitest";
import { migrateStorage, storageMigrationVersionKey } from "./storage-migration.ts";

const legacyKey = "marrowbeckfern.templateOverrides";

beforeEach(() => localStorage.clear());

it.each([
  [null, true],
  ["", true],
  ["abc", true],
  ["0", true],
  ["1", false],
  ["2", false],
  ["2abc", false],
])("version %j removes the legacy overrides: %s, and stores 1", (version, removed) => {
  if (version !== null) localStorage.setItem(storageMigrationVersionKey, version);
  localStorage.setItem(legacyKey, "{}");
  migrateStorage();
  expect(localStorage.getItem(legacyKey)).toBe(removed ? null : "{}");
  expect(localStorage.getItem(storageMigrationVersionKey)).toBe("1");
});
