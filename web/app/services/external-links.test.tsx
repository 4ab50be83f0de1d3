import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { openExternalUrl } from "./external-links.ts";
import { PartnerBadge, partnerSiteUrl } from "../frame/partner-badge.tsx";
import { answer, installFakeShell, refuse, removeFakeShell } from "../test-support/fake-shell.ts";

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.restoreAllMocks();
});

describe("openExternalUrl", () => {
  it("outside the shell opens one new tab that cannot reach back, and asks nothing native", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openExternalUrl("https://example.test/help");
    expect(open.mock.calls).toEqual([["https://example.test/help", "_blank", "noopener,noreferrer"]]);
  });

  it("inside the shell asks the native side to open the address", async () => {
    const open = vi.spyOn(window, "open");
    const shell = installFakeShell(() => answer(null));
    await openExternalUrl("https://example.test/help");
    expect(shell.calls).toEqual([{ command: "open_external_url", args: { url: "https://example.test/help" } }]);
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    ["a refusal text", () => refuse("Only http and https URLs are supported."), "Only http and https URLs are supported."],
    ["an error object", () => Promise.reject(new Error("spawn failed")), "spawn failed"],
    ["a refusal that is no text", () => refuse(42), "42"],
  ])("inside the shell rejects %s as an error", async (_, reply, message) => {
    installFakeShell(reply);
    const failure = await openExternalUrl("ftp://example.test/").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
  });
});

describe("PartnerBadge", () => {
  it("links to the partner site with its logo and opens it outside the window when activated", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<PartnerBadge />);
    const link = screen.getByRole("link", { name: "VELMORTH LLC" });
    expect(link).toHaveAttribute("href", partnerSiteUrl);
    expect(partnerSiteUrl).toMatch(/^https:\/\//);
    const navigated = !fireEvent.click(link);
    expect(navigated).toBe(true);
    expect(open).toHaveBeenCalledExactlyOnceWith(partnerSiteUrl, "_blank", "noopener,noreferrer");
  });

  it("asks the shell and lets a refusal pass silently (an unhandled rejection fails the run)", async () => {
    const shell = installFakeShell(() => refuse("No browser."));
    render(<PartnerBadge />);
    fireEvent.click(screen.getByRole("link"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(shell.calls).toEqual([{ command: "open_external_url", args: { url: partnerSiteUrl } }]);
  });

  it.each([
    ["card", "border"],
    ["plain", "pt-3"],
    ["anything", "pt-3"],
  ])("in the %s variant has the %s look, and a caller's class wins", (variant, mark) => {
    render(<PartnerBadge variant={variant} className="px-1" />);
    const classes = screen.getByRole("link").classList;
    expect(classes).toContain(mark);
    expect(classes).toContain("px-1");
    expect(classes).not.toContain("px-4");
  });
});
