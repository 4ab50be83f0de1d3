// Renders the app root as main.tsx does, with the given frame services in place of the real
// ones; `after` goes beside the frame (a Toaster, for tests that read toasts).
import type { ReactNode } from "react";
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { AppShell } from "../frame/app-shell.tsx";
import type { FrameServices } from "../frame/frame-contract.ts";
import { FrameServicesProvider } from "../frame/frame-services.tsx";
import { ThemeProvider } from "../frame/theme.tsx";

export function renderAppRoot(services: FrameServices, options: { queryClient?: QueryClient; after?: ReactNode } = {}) {
  return render(
    <QueryClientProvider client={options.queryClient ?? new QueryClient()}>
      <ThemeProvider>
        <FrameServicesProvider services={services}>
          <AppShell />
        </FrameServicesProvider>
        {options.after}
      </ThemeProvider>
    </QueryClientProvider>,
  );
}
