// Runs a group of tests once per time zone; Node reads TZ again whenever it is set.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

/** Zones far apart on both sides of UTC, with their offsets in January (minutes, Date's sign). */
export const testTimeZones = [
  { zone: "Pacific/Kiritimati", januaryOffset: -840 },
  { zone: "America/Los_Angeles", januaryOffset: 480 },
] as const;

export function describeInTimeZones(name: string, body: () => void): void {
  describe.each(testTimeZones)(`${name} (TZ=$zone)`, ({ zone, januaryOffset }) => {
    const before = process.env.TZ;
    beforeAll(() => {
      process.env.TZ = zone;
    });
    afterAll(() => {
      process.env.TZ = before;
    });
    it("runs in the zone", () => {
      expect(new Date(2026, 0, 15).getTimezoneOffset()).toBe(januaryOffset);
    });
    body();
  });
}
