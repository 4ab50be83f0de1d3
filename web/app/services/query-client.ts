import { QueryClient } from "@tanstack/react-query";

// The one query cache of the front end.
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: { refetchOnWindowFocus: false, retry: 1, staleTime: 60_000 },
    mutations: { retry: false },
  },
});
