import { createRoot } from "react-dom/client";
import { QueryClientProvider } from "@tanstack/react-query";
import "./index.css";
import { queryClient } from "./app/query-client.ts";
import { migrateStorage } from "./app/storage-migration.ts";
import { ThemeProvider } from "./app/theme.tsx";
import { AppShell } from "./app/app-shell.tsx";
import { Toaster } from "./app/toaster.tsx";

migrateStorage();

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={queryClient}>
    <ThemeProvider>
      <AppShell />
      <Toaster richColors />
    </ThemeProvider>
  </QueryClientProvider>,
);
