import "../../index.css";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { page, userEvent } from "vitest/browser";
import { cleanup } from "@testing-library/react";
import type { FrameServices } from "./frame-contract.ts";
import type { AppType } from "./navigation.ts";
import { saveRuntimeConfig } from "../services/runtime-config.ts";
import { loadWorkspaceProfile, saveWorkspaceProfile } from "../services/workspace-profile.ts";
import { blankPages, blankScreens, noPayees } from "../test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../test-support/render-app-root.tsx";

// Screenshots for a person to look at (web/test-results/frame, git-ignored); they are not compared.
const shots = "../test-results/frame";

type Box = DOMRect;
const box = (element: Element | null): Box => element!.getBoundingClientRect();
const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const settle = (ms = 400) => new Promise((resolve) => setTimeout(resolve, ms));

async function showShell(appType: AppType, width: number, height: number, startupConnect: FrameServices["host"]["startupConnect"]) {
  await page.viewport(width, height);
  saveWorkspaceProfile({ deploymentMode: "cloud", deviceId: "browser-test", appType, companyName: "Acme" });
  saveRuntimeConfig({ mode: "cloud", apiBaseUrl: "https://cloud.invalid/", lanSharing: false });
  const services: FrameServices = {
    host: {
      startupConnect,
      stopPrivateServer: async () => ({}),
      abortCatalogSync: () => {},
    },
    payees: noPayees,
    screens: blankScreens,
    pages: blankPages,
  };
  renderAppRoot(services);
}

async function showFrame(appType: AppType, width: number, height = 800) {
  await showShell(appType, width, height, async () => ({ registration: loadWorkspaceProfile(), valid: true }));
  await expect.poll(() => document.querySelector('[data-slot="app-frame"]')).not.toBeNull();
  await document.fonts.ready;
  await settle();
}

const desktop = () => document.querySelector<HTMLElement>('[data-slot="sidebar-desktop"]')!;
const mobileBar = () => document.querySelector<HTMLElement>('[data-slot="sidebar-mobile"]')!;
const main = () => document.querySelector<HTMLElement>('[data-slot="app-main"]')!;

function expectReadableEntries(panel: HTMLElement) {
  const links = Array.from(panel.querySelectorAll("a"));
  const boxes = links.map(box);
  const panelBox = box(panel);
  for (const [i, link] of links.entries()) {
    const label = link.lastElementChild as HTMLElement;
    expect(getComputedStyle(label).opacity).toBe("1");
    // The whole label is on screen inside the panel, on one line.
    expect(label.scrollWidth).toBeLessThanOrEqual(Math.ceil(box(label).width) + 1);
    expect(box(label).right).toBeLessThanOrEqual(panelBox.right);
    expect(box(label).height).toBeLessThan(24);
    for (const other of boxes.slice(i + 1)) expect(overlaps(boxes[i], other)).toBe(false);
  }
}

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

describe.each(["REAL_ESTATE", "GENERAL"] as const)("the %s frame", (appType) => {
  it("on a wide window is a collapsed icon strip beside the view that widens under the pointer", async () => {
    await showFrame(appType, 1200);
    expect(getComputedStyle(mobileBar()).display).toBe("none");
    // The pointer may still rest where an earlier test left it: move it onto the view first.
    await userEvent.hover(main());
    await expect.poll(() => Math.round(box(desktop()).width)).toBe(72);
    expect(box(desktop()).height).toBe(800);
    expect(box(main()).left).toBeGreaterThanOrEqual(box(desktop()).right - 0.5);
    expect(box(main()).width).toBeCloseTo(1200 - 72, 0);
    const labels = Array.from(desktop().querySelectorAll("a > :last-child"));
    expect(labels.every((label) => box(label).width === 0)).toBe(true);
    await page.screenshot({ path: `${shots}/${appType}-wide-collapsed.png` });

    await userEvent.hover(desktop());
    // The strip widens and then its labels fade in: wait for both to end.
    const opened = () => {
      const labels = Array.from(desktop().querySelectorAll<HTMLElement>("a > :last-child"));
      return { width: Math.round(box(desktop()).width), shown: labels.every((l) => getComputedStyle(l).opacity === "1") };
    };
    await expect.poll(opened).toEqual({ width: 320, shown: true });
    expect(box(main()).left).toBeGreaterThanOrEqual(319.5);
    expectReadableEntries(desktop());
    const settings = Array.from(desktop().querySelectorAll("a")).at(-1)!;
    expect(box(settings).bottom).toBeLessThanOrEqual(800);
    await page.screenshot({ path: `${shots}/${appType}-wide-open.png` });
  });

  it("on a narrow screen is a top bar whose menu slides in a full-screen panel", async () => {
    await showFrame(appType, 600);
    expect(getComputedStyle(desktop()).display).toBe("none");
    expect(box(mobileBar())).toMatchObject({ top: 0, height: 40, width: 600 });
    expect(box(main()).top).toBeGreaterThanOrEqual(40);
    expect(box(main()).width).toBe(600);
    await page.screenshot({ path: `${shots}/${appType}-narrow.png` });

    await userEvent.click(document.querySelector('[data-slot="sidebar-menu-glyph"]')!);
    // The panel slides in; on a busy machine its animation can outlast any fixed wait.
    await expect
      .poll(() => box(document.querySelector('[data-slot="sidebar-mobile-panel"]')))
      .toMatchObject({ left: 0, top: 0, width: 600, height: 800 });
    const panel = document.querySelector<HTMLElement>('[data-slot="sidebar-mobile-panel"]')!;
    expectReadableEntries(panel);
    const cross = box(document.querySelector('[data-slot="sidebar-close-glyph"]'));
    for (const link of panel.querySelectorAll("a")) expect(overlaps(box(link.lastElementChild!), cross)).toBe(false);
    await page.screenshot({ path: `${shots}/${appType}-narrow-menu.png` });
  });
});

it("the loading screen centres its spinner and caption while the workspace connects", async () => {
  await showShell("GENERAL", 1200, 800, () => new Promise(() => {}));
  await document.fonts.ready;
  const spinner = box(document.querySelector('[role="status"]'));
  expect(spinner.width).toBe(32);
  expect((spinner.left + spinner.right) / 2).toBeCloseTo(600, 0);
  const caption = document.querySelector("main div div:last-child")!;
  expect(caption.textContent).toBe("Loading");
  expect(box(caption).top).toBeGreaterThanOrEqual(spinner.bottom + 15);
  await page.screenshot({ path: `${shots}/loading.png` });
});

it("the page never scrolls and the theme's primary is the brand colour", async () => {
  await showFrame("REAL_ESTATE", 1200);
  for (const element of [document.documentElement, document.body]) {
    expect(getComputedStyle(element).overflow).toBe("hidden");
    expect(getComputedStyle(element).overscrollBehavior).toBe("none");
  }
  const probe = document.createElement("div");
  probe.className = "bg-primary";
  document.body.append(probe);
  expect(getComputedStyle(probe).backgroundColor).toBe("rgb(10, 51, 87)");
  probe.remove();
  expect(getComputedStyle(document.documentElement).fontFamily).toContain("Space Grotesk Variable");
});
