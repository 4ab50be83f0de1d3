// "Edit Template" storing its result: the override sent, the caches replaced rather than
// changed, and failures reported while the stored override stays.
import "../../index.css";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { toast } from "sonner";
import { jsonResponse } from "../../host/testing/fake-network.ts";
import { defaultTemplateFields } from "../template-model.ts";
import { type TemplateOverride } from "../../app/common/records.ts";
import { sampleTemplate } from "../testing/sample-template.ts";
import { installRecordsHost, signIn } from "../testing/fake-records-host.ts";
import { TemplateOverrideDialog, type PendingOverride } from "./template-override-dialog.tsx";
import { queryKeys } from "../../app/common/query-keys.ts";

const template = sampleTemplate({ fields: defaultTemplateFields(), chequeWidthMm: 203.2 });
const stored: TemplateOverride = { templateId: "t-1", fontSize: 20, fields: [{ ...defaultTemplateFields()[7]!, x: 0.3 }] };

function setUp() {
  signIn();
  const host = installRecordsHost({ banks: [{ id: "b-1", name: "Gulf" }], templates: { "b-1": [structuredClone(template)] } });
  host.overrides["t-1"] = structuredClone(stored);
  const queryClient = new QueryClient();
  const cachedList = [structuredClone(template)];
  const frozen = structuredClone(cachedList);
  queryClient.setQueryData(queryKeys.bankTemplates("b-1"), cachedList);
  queryClient.setQueryData(queryKeys.templateOverride("t-1"), stored);
  const pending: (PendingOverride | null)[] = [];
  const onApplied = vi.fn();
  const onReset = vi.fn();
  render(
    <QueryClientProvider client={queryClient}>
      <TemplateOverrideDialog
        open
        onOpenChange={() => {}}
        template={template}
        override={stored}
        onPendingChange={(change) => pending.push(change)}
        onApplied={onApplied}
        onReset={onReset}
      />
    </QueryClientProvider>,
  );
  return { host, queryClient, cachedList, frozen, pending, onApplied, onReset };
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("Edit Template", () => {
  it("opens on the effective template, stores the applied override and marks the bank's templates stale", async () => {
    await page.viewport(1400, 900);
    const success = vi.spyOn(toast, "success");
    const { host, queryClient, cachedList, frozen, pending, onApplied } = setUp();
    // The stored override's size 20 is what the editor starts from; on a 203.2 mm leaf
    // drawn 560 pixels wide it prints at 27.4 pt, and it says so.
    expect(await screen.findAllByText("prints at 27.4 pt")).not.toHaveLength(0);
    await userEvent.click(screen.getByRole("button", { name: "Increase default font size" }));
    expect(await screen.findAllByText("prints at 28.8 pt")).not.toHaveLength(0);
    await userEvent.click(screen.getByRole("button", { name: "Apply" }));
    await waitFor(() => expect(onApplied).toHaveBeenCalledTimes(1));
    const sent = host.calls.find((call) => call.method === "PUT")!.json as TemplateOverride;
    expect(sent.templateId).toBe("t-1");
    expect(sent.fontSize).toBe(21);
    expect(sent.fields.find((field) => field.key === "memo")?.x).toBe(0.3);
    expect(queryClient.getQueryData(queryKeys.templateOverride("t-1"))).toEqual(sent);
    expect(success).toHaveBeenCalledWith("Template updated.");
    expect(pending.map((change) => change?.override?.fontSize ?? change)).toEqual([21, null]);
    // The list is fetched again when next shown; the object that was cached is left as it was.
    expect(queryClient.getQueryState(queryKeys.bankTemplates("b-1"))?.isInvalidated).toBe(true);
    expect(cachedList).toEqual(frozen);
  });

  it("removes the override on Reset", async () => {
    await page.viewport(1400, 900);
    const { host, queryClient, onReset, pending } = setUp();
    await userEvent.click(await screen.findByRole("button", { name: "Reset" }));
    await waitFor(() => expect(onReset).toHaveBeenCalledTimes(1));
    expect(host.writes()).toEqual(["DELETE /api/app/template-overrides"]);
    expect(queryClient.getQueryData(queryKeys.templateOverride("t-1"))).toBeNull();
    expect(pending).toEqual([{ templateId: "t-1", override: null }, null]);
  });

  it.each([
    ["Apply", "PUT", { error: "Template not found." }, "Template not found."],
    ["Reset", "DELETE", { error: "The private database lock was poisoned." }, "The private database lock was poisoned."],
  ])("a failed %s reports the failure and keeps the stored override", async (button, method, answer, message) => {
    await page.viewport(1400, 900);
    const failure = vi.spyOn(toast, "error");
    const { host, queryClient, onApplied, onReset, pending } = setUp();
    host.routes[`${method} /api/app/template-overrides`] = () => jsonResponse(404, answer);
    await userEvent.click(await screen.findByRole("button", { name: button }));
    await waitFor(() => expect(failure).toHaveBeenCalledWith(message));
    expect(queryClient.getQueryData(queryKeys.templateOverride("t-1"))).toBe(stored);
    expect(onApplied).not.toHaveBeenCalled();
    expect(onReset).not.toHaveBeenCalled();
    expect(pending.at(-1)).toBeNull();
  });
});
