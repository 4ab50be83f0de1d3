// Saving from the template creator while editing a stored template: what is uploaded,
// what a failed save removes again, and how the safety password is asked for.
import "../../index.css";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { page, userEvent } from "vitest/browser";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { jsonResponse } from "../../host/testing/fake-network.ts";
import { sampleTemplate } from "../testing/sample-template.ts";
import { installRecordsHost, signIn, type FakeRecordsHost } from "../testing/fake-records-host.ts";
import { syntheticPhoto } from "../testing/synthetic-photo.ts";
import { TemplateCreator } from "./template-creator.tsx";

const stored = sampleTemplate({ imageKey: "straight.png", chequeWidthMm: 150, chequeHeightMm: 70 });
let host: FakeRecordsHost;

async function openEditor(profile: Record<string, unknown> = {}) {
  await page.viewport(1400, 1000);
  signIn(profile);
  host = installRecordsHost({ banks: [{ id: "b-1", name: "Gulf" }], templates: { "b-1": [stored] } });
  const onSaved = vi.fn();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <TemplateCreator banks={host.banks} mode="edit" initialTemplate={stored} initialBankId="b-1" onSaved={onSaved} />
    </QueryClientProvider>,
  );
  await screen.findByRole("button", { name: "Save template" });
  return onSaved;
}

const writes = () => host.writes();
const sentTemplate = () => host.calls.find((call) => call.method === "PUT" && call.url.pathname === "/api/app/cheque-templates")?.json as Record<string, unknown>;

afterEach(() => cleanup());

describe("saving an edited template", () => {
  it("with nothing changed uploads nothing and keeps the stored image, its key and the printed size", async () => {
    const onSaved = await openEditor();
    await userEvent.click(screen.getByRole("button", { name: "Save template" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(writes()).toEqual(["PUT /api/app/cheque-templates"]);
    expect(sentTemplate()).toMatchObject({ templateId: "t-1", imageUrl: stored.imageUrl, imageKey: "straight.png", chequeWidthMm: 150, chequeHeightMm: 70 });
  });

  it("with a blank name focuses the name and sends nothing", async () => {
    await openEditor();
    await userEvent.clear(screen.getByLabelText("Template name"));
    await userEvent.click(screen.getByRole("button", { name: "Save template" }));
    expect(await screen.findByText("Enter a template name.")).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByLabelText("Template name"));
    expect(writes()).toEqual([]);
  });

  it("deletes both uploaded images when the host refuses, and asks for the safety password it names", async () => {
    await openEditor();
    await userEvent.click(screen.getAllByRole("button", { name: "Edit" })[0]!);
    await userEvent.upload(document.querySelector<HTMLInputElement>('[data-slot="cheque-image-input"]')!, await syntheticPhoto());
    // Reading and straightening the photo takes seconds when the machine is busy.
    await screen.findByText("Size Original");
    await userEvent.click(screen.getByRole("button", { name: "Rotate right" }));
    // Wait for the turned image to be straightened before continuing.
    await waitFor(() => expect(Number((screen.getByLabelText("Cheque height (mm)") as HTMLInputElement).value)).toBeGreaterThan(300));
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    await userEvent.click(await screen.findByRole("button", { name: "Continue" }));
    host.routes["PUT /api/app/cheque-templates"] = () => jsonResponse(403, { code: "safety_password_invalid", error: "The safety password is incorrect." });
    await userEvent.click(await screen.findByRole("button", { name: "Save template" }));

    const password = await screen.findByLabelText("Safety password");
    expect(screen.getByText("The safety password is incorrect.").id).toBe("safety-password-error");
    await waitFor(() => expect(document.activeElement).toBe(password));
    const stored = host.calls.filter((call) => call.url.pathname === "/api/app/uploads/image" && call.form?.get("metadataOnly") !== "true");
    expect(stored.map((call) => (call.form!.get("file") as File).name)).toEqual(["processed-cheque-preview.png", "photo.png"]);
    await waitFor(() =>
      expect(host.calls.filter((call) => call.url.pathname === "/api/app/uploads/delete").map((call) => (call.json as { key: string }).key).sort()).toEqual(["logo-2.png", "logo-3.png"]),
    );

    // Saving again without the password is stopped before anything is sent.
    const sent = writes().length;
    await userEvent.click(screen.getByRole("button", { name: "Save template" }));
    expect(await screen.findByText("Enter the safety password.")).toBeTruthy();
    expect(writes()).toHaveLength(sent);
  });
});
